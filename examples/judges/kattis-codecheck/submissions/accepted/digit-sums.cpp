// An accepted solution: the numbers whose digits, written with leading
// zeros to one digit more than N - 1 has, add up to a multiple of 10. Two
// of them that differ in one digit would differ in that sum by 1 to 9.
#include <cstdio>
#include <string>

int main() {
  long long n = 0;
  if (std::scanf("%lld", &n) != 1 || n < 1) return 1;
  if (n == 1) {  // the one number must still have two digits
    std::printf("10\n");
    return 0;
  }
  long long written = 0;
  for (long long x = 0; written < n; ++x) {
    int sum = 0;
    for (long long rest = x; rest > 0; rest /= 10) sum += static_cast<int>(rest % 10);
    if (sum % 10 == 0) {
      std::printf("%lld\n", x);
      ++written;
    }
  }
  return 0;
}
