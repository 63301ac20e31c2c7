// A wrong solution: the first segment alone, fewer than the most.
#include <cstdio>

int main() {
  int k = 0, a = 0, b = 0;
  if (std::scanf("%d %d %d", &k, &a, &b) != 3) return 1;
  std::printf("1\n%d %d\n", a, b);
  return 0;
}
