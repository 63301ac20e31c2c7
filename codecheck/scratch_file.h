// Positioned reads and writes of a scratch file (Platform::OpenScratch), on
// whichever thread needs them. The watch keeps there what does not fit in
// its memory; any failure ends its use, and the watch does without.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chkio/platform.h"

namespace codecheck {

/// Reads `size` bytes at `offset`; what lies past the file's end reads as
/// zeros. False when the read failed.
bool ReadScratch(chkio::Handle file, int64_t offset, void* data, size_t size);

/// Writes `size` bytes at `offset`. False unless all of them went.
bool WriteScratch(chkio::Handle file, int64_t offset, const void* data, size_t size);

/// Closes the file, which then goes, and the room it took with it.
void CloseScratch(chkio::Handle file);

}  // namespace codecheck
