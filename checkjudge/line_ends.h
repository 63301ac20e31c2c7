// The conversion of a judge's LF line ends to the CR LF the checkers read.
#pragma once

#include <cstddef>

namespace checkjudge {

/// Whether the `size` bytes of `block` hold an LF that no CR precedes;
/// `after_cr` tells whether the byte before the block was a CR.
bool HasBareLf(const char* block, size_t size, bool after_cr);

/// Copies the `size` bytes of `block` to `out` (room for 2 * size bytes),
/// giving every LF that no CR precedes a CR before it; `after_cr` tells
/// whether the byte before the block was a CR, and is set for the next
/// block. Returns the bytes put.
size_t ConvertLineEnds(const char* block, size_t size, bool* after_cr, char* out);

}  // namespace checkjudge
