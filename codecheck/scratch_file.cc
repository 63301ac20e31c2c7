// The scratch file's positioned reads and writes over the platform.
#include "codecheck/scratch_file.h"

#include <cstring>

namespace codecheck {

bool ReadScratch(chkio::Handle file, int64_t offset, void* data, size_t size) {
  size_t got = 0;
  if (chkio::CurrentPlatform().ReadAt(file, offset, data, size, &got) != 0) return false;
  // With size 100 and got 60, bytes 60 to 99 are cleared.
  std::memset(static_cast<char*>(data) + got, 0, size - got);  // never written
  return true;
}

bool WriteScratch(chkio::Handle file, int64_t offset, const void* data, size_t size) {
  size_t put = 0;
  // A zero result alone could hide a short write.
  return chkio::CurrentPlatform().WriteAt(file, offset, data, size, &put) == 0 && put == size;
}

void CloseScratch(chkio::Handle file) { chkio::CurrentPlatform().Close(file); }

}  // namespace codecheck
