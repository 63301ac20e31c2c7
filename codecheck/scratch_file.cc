#include "codecheck/scratch_file.h"

#if defined(_WIN32)

namespace codecheck {

// Windows builds have no scratch file (the platform opens none).
bool ReadScratch(int, int64_t, void*, size_t) { return false; }
bool WriteScratch(int, int64_t, const void*, size_t) { return false; }
void CloseScratch(int) {}

}  // namespace codecheck

#else

#include <errno.h>
#include <unistd.h>

#include <cstring>

namespace codecheck {

bool ReadScratch(int file, int64_t offset, void* data, size_t size) {
  char* to = static_cast<char*>(data);
  while (size > 0) {
    ssize_t got = pread(file, to, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;  // the end: the rest was never written
    to += got;
    offset += got;
    size -= static_cast<size_t>(got);
  }
  std::memset(to, 0, size);
  return true;
}

bool WriteScratch(int file, int64_t offset, const void* data, size_t size) {
  const char* from = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t put = pwrite(file, from, size, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;  // a full disk or a size limit among them
    from += put;
    offset += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

void CloseScratch(int file) { close(file); }

}  // namespace codecheck

#endif
