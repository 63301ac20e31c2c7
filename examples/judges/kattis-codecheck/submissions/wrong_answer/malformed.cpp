// A malformed answer: a word where a number must be. Kattis has no
// presentation error; it is a wrong answer.
#include <cstdio>

int main() {
  std::printf("none\n");
  return 0;
}
