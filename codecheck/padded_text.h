// The decimal texts of the answer's numbers, as the work file holds them:
// brought to a common length with "0" characters in front.
#pragma once

#include <cstdint>

#include "codecheck/digit_string.h"

namespace codecheck {

/// Assigns the decimal text of `value` ("-" for a negative value, no
/// leading zeros); an 11-character text keeps its first 10 characters.
void AssignDecimal(DigitString& text, int32_t value);

/// Puts "0" characters in front of `text` until it is `length` long; a text
/// as long as that or longer stays as it is.
void PadWithZeros(DigitString& text, uint8_t length);

/// AssignDecimal, then PadWithZeros, in one step for the common case.
void AssignPadded(DigitString& text, int32_t value, uint8_t length);

/// The padded text of a value's digits as 16 little-endian bytes in two
/// words, `*low` first: `digits_low` and `digits_high` are the 16 bytes from
/// the value's first digit on, moved up by the `zeros` (0 to 9) "0"
/// characters in front, which fill the bytes below.
inline void PaddedDigitWords(uint64_t digits_low, uint64_t digits_high, int zeros, uint64_t* low,
                             uint64_t* high) {
  constexpr uint64_t kZeros = 0x3030303030303030u;
  auto zero_bytes = [](int bytes) { return bytes == 0 ? 0 : kZeros >> (8 * (8 - bytes)); };
  if (zeros == 0) {
    *low = digits_low;
    *high = digits_high;
  } else if (zeros < 8) {
    *low = digits_low << (8 * zeros) | zero_bytes(zeros);
    *high = digits_high << (8 * zeros) | digits_low >> (64 - 8 * zeros);
  } else {
    *low = kZeros;
    *high = digits_low << (8 * (zeros - 8)) | zero_bytes(zeros - 8);
  }
}

/// The words a record holds a padded text of `length` (1 to 10) characters
/// in (DigitString::Words): the text's bytes from PaddedDigitWords' `low`
/// and `high`, the record's bytes after them kept from `old_first` and
/// `old_rest`.
inline void RecordWords(int length, uint64_t low, uint64_t high, uint64_t old_first,
                        uint16_t old_rest, uint64_t* first, uint16_t* rest) {
  const uint64_t mask = length >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * length)) - 1;
  *first = (low & mask) | (old_first & ~mask);
  *rest = length == 10  ? static_cast<uint16_t>(high)
          : length == 9 ? static_cast<uint16_t>((high & 0xFF) | (old_rest & 0xFF00))
                        : old_rest;
}

/// AssignPadded for a value given as its `count` digits, at most `length`
/// of them (leading zeros make no difference to the padded text); 16 bytes
/// from `digits` on may be read.
void AssignPaddedDigits(DigitString& text, const unsigned char* digits, int count, uint8_t length);

/// The record of an answer line at `length` characters: from its `count`
/// digits at `digits` when the reader took it whole (count 1 to `length`),
/// else from its value; 16 bytes from `digits` on may be read.
inline void AssignRecord(DigitString& record, const unsigned char* digits, int count, int32_t value,
                         uint8_t length) {
  if (count > 0 && count <= length) {
    AssignPaddedDigits(record, digits, count, length);
  } else {
    AssignPadded(record, value, length);
  }
}

}  // namespace codecheck
