#include "codecheck/padded_text.h"

#include <array>
#include <cstring>
#include <string_view>

#include "chkio/digits.h"
#include "chkio/number_text.h"

namespace codecheck {
namespace {

using chkio::kPowersOfTen;

// The eight decimal digits of `value` (below 10^8), leading zeros included,
// as the bytes of a little-endian word: the first digit in the low byte.
uint64_t EightDigits(uint32_t value) {
  static constexpr auto kPairs = [] {
    std::array<uint16_t, 100> pairs{};
    for (int i = 0; i < 100; ++i) {
      pairs[i] = static_cast<uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
    }
    return pairs;
  }();
  uint32_t high = value / 10000;
  uint32_t low = value % 10000;
  return uint64_t{kPairs[high / 100]} | uint64_t{kPairs[high % 100]} << 16 |
         uint64_t{kPairs[low / 100]} << 32 | uint64_t{kPairs[low % 100]} << 48;
}

// Puts a padded text of `length` characters in place: its first eight
// characters (or all of a shorter text) in `low`, the ninth and tenth in
// the low bytes of `high`. Only the first `length` bytes change; the bytes
// after stay. The stores are the pieces a record is copied in, the first
// eight bytes and the two after them, so that the copy reads each piece
// whole from one store rather than waiting for several to merge.
void StorePadded(DigitString& text, uint64_t low, uint64_t high, uint8_t length) {
  if (length <= 8) {
    uint64_t mask = length == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * length)) - 1;
    uint64_t old;
    std::memcpy(&old, text.text, 8);
    low = (low & mask) | (old & ~mask);
    std::memcpy(text.text, &low, 8);
  } else {
    uint16_t after = length == 10
                          ? static_cast<uint16_t>(high)
                          : static_cast<uint16_t>((high & 0xFF) |
                                                  uint64_t{static_cast<uint8_t>(text.text[9])} << 8);
    std::memcpy(text.text, &low, 8);
    std::memcpy(text.text + 8, &after, 2);
  }
  text.length = length;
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
  if (value < 0 || length > 10 ||
      static_cast<uint64_t>(value) >= kPowersOfTen[length]) {
    AssignDecimal(text, value);
    PadWithZeros(text, length);
    return;
  }
  uint32_t number = static_cast<uint32_t>(value);
  if (length <= 8) return StorePadded(text, EightDigits(number) >> (8 * (8 - length)), 0, length);
  uint32_t lead = number / 100000000;  // the first one or two characters
  uint64_t digits = EightDigits(number % 100000000);
  if (length == 10) {
    StorePadded(text, uint64_t{'0' + lead / 10} | uint64_t{'0' + lead % 10} << 8 | digits << 16,
                digits >> 48, length);
  } else {
    StorePadded(text, uint64_t{'0' + lead} | digits << 8, digits >> 56, length);
  }
}

void AssignPaddedDigits(DigitString& text, const unsigned char* digits, int count,
                        uint8_t length) {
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
