// The text forms of numbers: the token rules of reading, and the integer
// and fixed-point texts of the report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace chkio {

/// Converts a whole token: an optional "+" or "-", then decimal digits whose
/// signed value fits in 32 bits, or "$" and hexadecimal digits of a value
/// below 2^32 taken as two's complement. Returns false for anything else.
bool ConvertNumber(std::string_view token, int32_t* value);

/// The decimal text of `value`: "-" for a negative value, then the digits
/// without leading zeros. `out` must hold 11 bytes; returns the length.
size_t IntegerText(int32_t value, char* out);

/// The fixed-point text of `value` with `decimals` decimals (a negative count
/// counts as 0): 18 significant digits of the value, rounded half away from
/// zero to the decimals; "-" for any negative value, negative zero included.
std::string RealText(long double value, int decimals);

}  // namespace chkio
