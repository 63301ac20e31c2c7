// What tests read of a TextReader beyond its operations: how far it has
// read, which no checker needs.
#pragma once

#include <cstdint>

#include "chkio/text_reader.h"

namespace chkio {

class TextReaderProbe {
 public:
  /// Bytes consumed since the file was opened.
  static int64_t Position(const TextReader& reader) {
    return reader.buffer_start_ + static_cast<int64_t>(reader.next_);
  }
};

}  // namespace chkio

namespace testsupport {

/// Bytes `reader` consumed since its file was opened.
inline int64_t ReaderPosition(const chkio::TextReader& reader) {
  return chkio::TextReaderProbe::Position(reader);
}

}  // namespace testsupport
