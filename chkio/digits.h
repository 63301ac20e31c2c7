// Decimal digits eight at a time, read and written, powers of ten, and the
// 32-bit wrapping arithmetic the checkers count with: shared by the reader
// and by codecheck's records, search and error lines.
#pragma once

#include <cstdint>
#include <cstring>
#if __has_include(<version>)
#include <version>
#endif
#if defined(__cpp_lib_bitops)
#include <bit>
#endif

namespace chkio {

/// 10^0 to 10^10.
inline constexpr uint64_t kPowersOfTen[11] = {
    1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000};

/// The number of 0 bits below the lowest 1 bit of `word`; 64 when it is 0.
/// The standard's own where the library has it (C++20), else a de Bruijn
/// sequence, so that the sources also build as C++17.
inline int CountTrailingZeros(uint64_t word) {
#if defined(__cpp_lib_bitops)
  return std::countr_zero(word);
#else
  if (word == 0) return 64;
  static constexpr unsigned char kPositions[64] = {
      0,  1,  48, 2,  57, 49, 28, 3,  61, 58, 50, 42, 38, 29, 17, 4,  62, 55, 59, 36, 53, 51,
      43, 22, 45, 39, 33, 30, 24, 18, 12, 5,  63, 47, 56, 27, 60, 41, 37, 16, 54, 35, 52, 21,
      44, 32, 23, 11, 46, 26, 40, 15, 34, 20, 31, 10, 25, 14, 19, 9,  13, 8,  7,  6};
  return kPositions[((word & (0 - word)) * 0x03F79D71B4CB0A89u) >> 58];
#endif
}

/// Eight bytes as a little-endian word (the first byte lowest), each made a
/// digit's value by subtracting "0" from every byte.
inline uint64_t DigitBytes(uint64_t chunk) { return chunk - 0x3030303030303030u; }

/// The bytes of `digits` (from DigitBytes) that are no digit: their top bit
/// is set, the others are 0. A byte is a digit when subtracting "0" left it
/// below 10; adding 0x76 carries into the top bit from 10 on.
inline uint64_t NotDigitBytes(uint64_t digits) {
  return (digits | (digits + 0x7676767676767676u)) & 0x8080808080808080u;
}

/// The value of the first `count` digits (0 to 8) of `digits` (from
/// DigitBytes). Each step joins neighbouring groups (digits, then pairs, then
/// quadruples) into one value of twice the width: high * 10^k + low.
inline uint32_t DigitsValue(uint64_t digits, int count) {
  if (count == 0) return 0;
  digits <<= 8 * (8 - count);  // the digits wanted, the first one in byte 8 - count
  digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFu;
  digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFu;
  return static_cast<uint32_t>((digits * 10000 + (digits >> 32)) & 0xFFFFFFFFu);
}

/// The decimal digits at `at`, up to ten of them, the first eight read at
/// once: their count, and their value in `value`. Eleven bytes from `at` on
/// must be readable.
inline int LeadingDigits(const unsigned char* at, uint64_t* value) {
  uint64_t chunk;
  std::memcpy(&chunk, at, 8);
  uint64_t digits = DigitBytes(chunk);
  uint64_t not_digit = NotDigitBytes(digits);
  int count = not_digit == 0 ? 8 : CountTrailingZeros(not_digit) / 8;
  *value = DigitsValue(digits, count);
  if (count < 8) return count;
  while (count < 10 && static_cast<unsigned>(at[count] - '0') < 10) {
    *value = *value * 10 + static_cast<unsigned>(at[count] - '0');
    ++count;
  }
  return count;
}

/// Whether the `Length` (1 to 10) characters at `text` are all decimal
/// digits, the first eight tested at once. Eight bytes from `text` on must
/// be readable, and all `Length` of them.
template <int Length>
inline bool AllDigits(const unsigned char* text) {
  constexpr int kInWord = Length < 8 ? Length : 8;
  constexpr uint64_t kWanted = kInWord == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * kInWord)) - 1;
  uint64_t chunk;
  std::memcpy(&chunk, text, 8);
  if ((NotDigitBytes(DigitBytes(chunk)) & kWanted) != 0) return false;
  for (int i = 8; i < Length; ++i) {  // the ninth and tenth characters
    if (static_cast<unsigned>(text[i] - '0') > 9) return false;
  }
  return true;
}

/// The value of the `Length` (1 to 10) characters at `text` when they are
/// all decimal digits (AllDigits).
template <int Length>
inline bool FixedDigits(const unsigned char* text, uint64_t* value) {
  if (!AllDigits<Length>(text)) return false;
  uint64_t chunk;
  std::memcpy(&chunk, text, 8);
  *value = DigitsValue(DigitBytes(chunk), Length < 8 ? Length : 8);
  for (int i = 8; i < Length; ++i) *value = *value * 10 + static_cast<unsigned>(text[i] - '0');
  return true;
}

/// The texts of 0 to 9999 as four digits each, leading zeros included, the
/// first digit in the low byte.
struct FourDigitTexts {
  uint32_t text[10000];
};
constexpr FourDigitTexts MakeFourDigitTexts() {
  FourDigitTexts texts{};
  for (uint32_t i = 0; i < 10000; ++i) {
    texts.text[i] = ('0' + i / 1000) | ('0' + i / 100 % 10) << 8 | ('0' + i / 10 % 10) << 16 |
                    ('0' + i % 10) << 24;
  }
  return texts;
}
inline constexpr FourDigitTexts kFourDigitTexts = MakeFourDigitTexts();

/// The eight decimal digits of `value` (below 10^8), leading zeros
/// included, as the bytes of a little-endian word: the first digit in the
/// low byte.
inline uint64_t EightDigitText(uint32_t value) {
  uint32_t high = value / 10000;
  return kFourDigitTexts.text[high] | uint64_t{kFourDigitTexts.text[value - high * 10000]} << 32;
}

/// a + b in 32-bit two's complement, wrapping as the counts are kept.
inline int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace chkio
