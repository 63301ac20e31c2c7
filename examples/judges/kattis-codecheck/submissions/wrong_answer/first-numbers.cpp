// A wrong solution: 0 to N - 1, in which 0 and 1 differ in one digit.
#include <cstdio>

int main() {
  long long n = 0;
  if (std::scanf("%lld", &n) != 1) return 1;
  for (long long x = 0; x < n; ++x) std::printf("%lld\n", x);
  return 0;
}
