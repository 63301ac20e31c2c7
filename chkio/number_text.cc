// The text forms of numbers: reading a token as a whole number, and the
// integer and fixed-point texts the report writes.
#include "chkio/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace chkio {
namespace {

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool ConvertNumber(std::string_view token, int32_t* value) {
  size_t i = 0;
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    i = 1;
  }
  if (i == token.size()) return false;
  if (token[i] == '$') {
    ++i;
    if (i == token.size()) return false;
    uint64_t magnitude = 0;
    for (; i < token.size(); ++i) {
      int digit = HexValue(static_cast<unsigned char>(token[i]));
      if (digit < 0) return false;
      magnitude = magnitude * 16 + static_cast<uint64_t>(digit);
      if (magnitude > 0xFFFFFFFFu) return false;
    }
    uint32_t bits = static_cast<uint32_t>(magnitude);
    if (negative) bits = 0u - bits;
    *value = static_cast<int32_t>(bits);
    return true;
  }
  uint64_t magnitude = 0;
  for (; i < token.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(token[i]);
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > 2147483648u) return false;
  }
  if (negative) {
    *value = static_cast<int32_t>(0u - static_cast<uint32_t>(magnitude));
    return true;
  }
  if (magnitude > 2147483647u) return false;
  *value = static_cast<int32_t>(magnitude);
  return true;
}

size_t IntegerText(int32_t value, char* out) {
  // Two digits a step: the text of every count of hundredths, and of every
  // number of a large answer, goes through here.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[10];
  size_t start = sizeof digits;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  while (magnitude >= 100) {
    uint32_t pair = magnitude % 100 * 2;
    magnitude /= 100;
    digits[--start] = kPairs[pair + 1];
    digits[--start] = kPairs[pair];
  }
  if (magnitude >= 10) {
    digits[--start] = kPairs[magnitude * 2 + 1];
    digits[--start] = kPairs[magnitude * 2];
  } else {
    digits[--start] = static_cast<char>('0' + magnitude);
  }
  size_t length = 0;
  if (value < 0) out[length++] = '-';
  for (size_t i = start; i < sizeof digits; ++i) out[length++] = digits[i];
  return length;
}

std::string RealText(long double value, int decimals) {
  if (decimals < 0) decimals = 0;
  std::string text;
  if (std::signbit(value)) text.push_back('-');
  if (std::isnan(value)) return text + "NAN";
  if (std::isinf(value)) return text + "INF";

  // The magnitude as 18 significant digits D and the exponent of the first:
  // the digit D[i] stands for 10^(exponent - i). The C library converts
  // exactly and rounds to nearest, ties to even.
  std::string kept;  // the digits down to the last kept place
  long double magnitude = std::fabs(value);
  if (magnitude != 0) {
    char scientific[64];
    std::snprintf(scientific, sizeof scientific, "%.17Le", magnitude);
    std::string digits;
    digits.push_back(scientific[0]);
    digits.append(scientific + 2, 17);
    long exponent = std::strtol(scientific + 20, nullptr, 10);
    long keep = exponent + decimals + 1;  // digits that stay
    if (keep >= 0) {
      if (keep >= 18) {
        kept = digits + std::string(static_cast<size_t>(keep - 18), '0');
      } else {
        kept = digits.substr(0, static_cast<size_t>(keep));
        if (digits[static_cast<size_t>(keep)] >= '5') {
          // Half away from zero: add one in the last kept place.
          size_t i = kept.size();
          while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
          if (i == 0) {
            kept.insert(kept.begin(), '1');
          } else {
            ++kept[i - 1];
          }
        }
      }
    }
  }
  // `kept` is now an integer count of units of the last decimal place.
  size_t needed = static_cast<size_t>(decimals) + 1;
  if (kept.size() < needed) kept.insert(0, needed - kept.size(), '0');
  size_t integer_digits = kept.size() - static_cast<size_t>(decimals);
  size_t first = 0;
  while (first + 1 < integer_digits && kept[first] == '0') ++first;
  text.append(kept, first, integer_digits - first);
  if (decimals > 0) {
    text.push_back('.');
    text.append(kept, integer_digits, std::string::npos);
  }
  return text;
}

}  // namespace chkio
