// The input validator of the codecheck problem package, run as a Kattis
// problem package runs one: a test's input on standard input, exit 42 when
// it is valid and 43, with the reason on standard error, when it is not.
// Valid: one line holding N, 1 <= N <= 10^9 (from 10^9 + 1 on, the
// numbers of an answer would not fit codecheck's 32 bits), written without
// a sign or leading zeros; the line ends with LF or CR LF.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Refuse(const char* why) {
  std::fprintf(stderr, "input refused: %s\n", why);
  std::exit(43);
}

// The whole integer at `*at`, in [low, high]: an optional minus, then
// digits with no leading zero.
long long ReadInteger(const std::string& text, size_t* at, long long low, long long high) {
  size_t start = *at;
  bool negative = *at < text.size() && text[*at] == '-';
  if (negative) ++*at;
  size_t digits = *at;
  long long value = 0;
  while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9' && *at - digits < 12) {
    value = value * 10 + (text[*at] - '0');
    ++*at;
  }
  if (*at == digits) Refuse("a number was expected");
  if (text[digits] == '0' && (*at - digits > 1 || negative)) Refuse("a number with a leading zero");
  if (negative) value = -value;
  if (value < low || value > high || *at - start > 12) Refuse("a number out of range");
  return value;
}

void ReadLineEnd(const std::string& text, size_t* at) {
  if (*at < text.size() && text[*at] == '\r') ++*at;
  if (*at >= text.size() || text[*at] != '\n') Refuse("the line does not end there");
  ++*at;
}

}  // namespace

int main() {
  std::string text;
  char block[4096];
  for (size_t got; (got = std::fread(block, 1, sizeof block, stdin)) > 0;) text.append(block, got);
  size_t at = 0;
  ReadInteger(text, &at, 1, 1000000000);
  ReadLineEnd(text, &at);
  if (at != text.size()) Refuse("more after the line of N");
  return 42;
}
