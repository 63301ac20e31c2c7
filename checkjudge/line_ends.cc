#include "checkjudge/line_ends.h"

#include <cstring>

namespace checkjudge {

size_t ConvertLineEnds(const char* block, size_t size, bool* after_cr, char* out) {
  if (size == 0) return 0;
  size_t put = 0;
  const char* at = block;
  const char* end = block + size;
  while (at < end) {
    const char* lf = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    const char* stop = lf == nullptr ? end : lf;
    std::memcpy(out + put, at, static_cast<size_t>(stop - at));
    put += static_cast<size_t>(stop - at);
    if (lf == nullptr) break;
    bool cr_before = lf > block ? lf[-1] == '\r' : *after_cr;
    if (!cr_before) out[put++] = '\r';
    out[put++] = '\n';
    at = lf + 1;
  }
  *after_cr = block[size - 1] == '\r';
  return put;
}

}  // namespace checkjudge
