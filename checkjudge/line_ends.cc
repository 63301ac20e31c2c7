#include "checkjudge/line_ends.h"

namespace checkjudge {

size_t ConvertLineEnds(const char* block, size_t size, bool* after_cr, char* out) {
  // Without branches: answers are short lines, whose LF a branch would
  // mispredict at every line. A CR is always written and kept only before
  // a bare LF; it lands at most where the byte read last was.
  size_t put = 0;
  unsigned previous_cr = *after_cr ? 1 : 0;
  for (size_t i = 0; i < size; ++i) {
    char c = block[i];
    out[put] = '\r';
    put += static_cast<unsigned>(c == '\n') & (previous_cr ^ 1u);
    out[put++] = c;
    previous_cr = c == '\r';
  }
  *after_cr = previous_cr != 0;
  return put;
}

}  // namespace checkjudge
