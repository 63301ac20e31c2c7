// The input validator of the segcheck problem package, run as a Kattis
// problem package runs one: a test's input on standard input, exit 42 when
// it is valid and 43, with the reason on standard error, when it is not.
// Valid: a line holding K, 1 <= K <= 32767, then K lines of one segment
// each, its left and right end a <= b, both from -32768 to 32767 (segcheck
// reads 16-bit numbers, and orders segments by their first end), one space
// between them; numbers without a plus sign or leading zeros, every line
// ending with LF or CR LF.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Refuse(const char* why, long long line) {
  std::fprintf(stderr, "input refused, line %lld: %s\n", line, why);
  std::exit(43);
}

long long line_number = 1;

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
  if (*at == digits) Refuse("a number was expected", line_number);
  if (text[digits] == '0' && (*at - digits > 1 || negative)) {
    Refuse("a number with a leading zero", line_number);
  }
  if (negative) value = -value;
  if (value < low || value > high || *at - start > 12) Refuse("a number out of range", line_number);
  return value;
}

void ReadSpace(const std::string& text, size_t* at) {
  if (*at >= text.size() || text[*at] != ' ') Refuse("one space was expected", line_number);
  ++*at;
}

void ReadLineEnd(const std::string& text, size_t* at) {
  if (*at < text.size() && text[*at] == '\r') ++*at;
  if (*at >= text.size() || text[*at] != '\n') Refuse("the line does not end there", line_number);
  ++*at;
  ++line_number;
}

}  // namespace

int main() {
  std::string text;
  char block[4096];
  for (size_t got; (got = std::fread(block, 1, sizeof block, stdin)) > 0;) text.append(block, got);
  size_t at = 0;
  long long count = ReadInteger(text, &at, 1, 32767);
  ReadLineEnd(text, &at);
  for (long long i = 0; i < count; ++i) {
    long long left = ReadInteger(text, &at, -32768, 32767);
    ReadSpace(text, &at);
    ReadInteger(text, &at, left, 32767);
    ReadLineEnd(text, &at);
  }
  if (at != text.size()) Refuse("more after the last segment", line_number);
  return 42;
}
