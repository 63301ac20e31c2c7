// Records made from numbers and from their digits.
#include "codecheck/padded_text.h"

#include <cstring>
#include <string_view>

#include "chkio/digits.h"
#include "chkio/number_text.h"

namespace codecheck {
namespace {

using chkio::kPowersOfTen;

// Puts a padded text of `length` characters in place: its first eight
// characters (or all of a shorter text) in `low`, the ninth and tenth in
// the low bytes of `high`. Only the first `length` bytes change; the bytes
// after stay.
void StorePadded(DigitString& text, uint64_t low, uint64_t high, uint8_t length) {
  uint64_t old_first;
  uint16_t old_rest;
  text.Words(&old_first, &old_rest);
  uint64_t first;
  uint16_t rest;
  RecordWords(length, low, high, old_first, old_rest, &first, &rest);
  text.SetWords(length, first, rest);
}

}  // namespace

void AssignDecimal(DigitString& text, int32_t value) {
  char digits[11];
  text.Assign(std::string_view(digits, chkio::IntegerText(value, digits)));
}

void PadWithZeros(DigitString& text, uint8_t length) {
  // One character at a time would rewrite the same bytes: this is one
  // assignment of the whole padded text.
  size_t old_length = text.length;
  if (old_length >= length || length > sizeof text.text) return;
  char padded[sizeof text.text];
  size_t zeros = length - old_length;
  for (size_t i = 0; i < zeros; ++i) padded[i] = '0';
  for (size_t i = 0; i < old_length; ++i) padded[zeros + i] = text.text[i];
  text.Assign(std::string_view(padded, length));
}

void AssignPadded(DigitString& text, int32_t value, uint8_t length) {
  // A number whose digits, with zeros in front, fill exactly `length`
  // characters gets exactly those characters; the bytes after them stay.
  if (value < 0 || length > 10 || static_cast<uint64_t>(value) >= kPowersOfTen[length]) {
    AssignDecimal(text, value);
    PadWithZeros(text, length);
    return;
  }
  uint32_t number = static_cast<uint32_t>(value);
  if (length <= 8) {
    return StorePadded(text, chkio::EightDigitText(number) >> (8 * (8 - length)), 0, length);
  }
  uint32_t lead = number / 100000000;  // the first one or two characters
  uint64_t digits = chkio::EightDigitText(number % 100000000);
  if (length == 10) {
    StorePadded(text, uint64_t{'0' + lead / 10} | uint64_t{'0' + lead % 10} << 8 | digits << 16,
                digits >> 48, length);
  } else {
    StorePadded(text, uint64_t{'0' + lead} | digits << 8, digits >> 56, length);
  }
}

void AssignPaddedDigits(DigitString& text, const unsigned char* digits, int count, uint8_t length) {
  uint64_t a;
  uint64_t b;
  std::memcpy(&a, digits, 8);
  std::memcpy(&b, digits + 8, 8);
  uint64_t low;
  uint64_t high;
  PaddedDigitWords(a, b, length - count, &low, &high);
  StorePadded(text, low, high, length);
}

}  // namespace codecheck
