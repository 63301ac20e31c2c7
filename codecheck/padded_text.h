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

/// AssignPadded for a value given as its `count` digits, at most `length`
/// of them (leading zeros make no difference to the padded text); 16 bytes
/// from `digits` on may be read.
void AssignPaddedDigits(DigitString& text, const unsigned char* digits, int count,
                        uint8_t length);

/// Writes the last `length` (1 to 10) decimal digits of `value`, leading
/// zeros included, to `out`: the padded text of a non-negative number.
void DigitsText(uint64_t value, int length, char* out);

}  // namespace codecheck
