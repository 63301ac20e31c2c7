// The conversion of a judge's LF line ends to the CR LF the checkers read.
#pragma once

#include <cstddef>
#include <functional>

namespace checkjudge {

/// Copies the `size` bytes of `block` to `out` (room for 2 * size bytes),
/// giving every LF that no CR precedes a CR before it; `after_cr` tells
/// whether the byte before the block was a CR, and is set for the next
/// block. The runs between LF bytes are copied whole. Returns the bytes put.
size_t ConvertLineEnds(const char* block, size_t size, bool* after_cr, char* out);

/// How a staged copy ended.
enum class CopyEnd { kDone, kReadFailed, kWriteFailed };

/// Copies a file a block at a time from `read` (which fills the buffer it
/// is given and returns the bytes read, 0 at the end, -1 on failure) to
/// `write` (false on failure), converting the line ends unless `raw`.
CopyEnd CopyStaged(const std::function<long(char*, size_t)>& read,
                   const std::function<bool(const char*, size_t)>& write, bool raw);

}  // namespace checkjudge
