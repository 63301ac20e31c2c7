// Writing a file's blocks on a thread of its own while the program reads on:
// the blocks are written in the order they are handed over, and a failed
// write is kept until the program asks for it; no block after it is written.
// The threads are the platform's; where it gives none (a build without
// them, a judge's sandbox that refuses one), nothing starts and the caller
// writes in place.
#pragma once

#include <cstddef>

#include "chkio/platform.h"

namespace codecheck {

/// The largest block handed over.
inline constexpr size_t kBehindBlock = 64 * 1024;

/// Starts writing behind to `handle` through the current platform, in
/// blocks of `block_size` bytes (at most kBehindBlock); each block is also
/// given to `watch`, on a thread of its own (the platform's threads).
/// A write that finds the disk full calls `give_way` once `watch` has
/// taken every block handed over, and none is handed meanwhile; when it
/// made room (true), the write goes on. False, with nothing started, when
/// no thread could be made.
bool StartWriteBehind(chkio::Handle handle, size_t block_size,
                      void (*watch)(const char* block, size_t size), bool (*give_way)());

/// Whether writing behind is going on.
bool WritingBehind();

/// Hands over the block at `data` as the next one, waiting while every
/// block is taken.
void WriteBehind(const char* data);

/// Whether a write behind has failed.
bool WriteBehindFailed();

/// Waits for every block handed over and ends the thread; the first failed
/// write's code (101 for a write that took fewer bytes than it was given),
/// or 0.
chkio::FailureCode FinishWriteBehind();

}  // namespace codecheck
