// Reading whole numbers and line ends from a text file. Bytes 0 to 32 other
// than Ctrl-Z separate numbers, CR (with an LF right after it) ends a line,
// and Ctrl-Z ends the readable text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "chkio/digits.h"
#include "chkio/pending_failure.h"
#include "chkio/platform.h"

namespace chkio {

/// Size of the block a reader fetches at a time.
inline constexpr size_t kReaderBlockSize = 64 * 1024;

/// One text file read from its start, a block at a time. A reader holds its
/// block inside itself, so a program keeps its readers in static storage,
/// not on its small stack.
class TextReader {
 public:
  TextReader() = default;
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  ~TextReader();

  /// Opens `name` for reading from its first byte, closing the reader first
  /// when it is open.
  void Open(const char* name);

  /// The next whole number; 0 when the text has none further. A token that
  /// does not convert stores failure 106 and stays consumed.
  int32_t ReadNumber();

  /// Consumes the rest of the line and its line end; stops before a Ctrl-Z.
  void SkipLine();

  /// A line of digits taken whole: their value, how many there are, and
  /// where they stand in the reader's block, which holds 16 bytes from
  /// there on until the next operation of the reader.
  struct DigitLine {
    int32_t value = 0;
    int count = 0;
    const unsigned char* digits = nullptr;
  };

  /// The common line, taken whole: when the block holds, from the reader's
  /// place, one to nine digits and then CR LF, consumes them and describes
  /// them, as ReadNumber and SkipLine would read them. Otherwise, and when
  /// nothing may be read, consumes nothing and returns false.
  bool ReadDigitLine(DigitLine* line);

  /// Whether the 16 bytes from `at` on begin with a common line, and if so
  /// describes it in `*line`.
  static bool DigitLineAt(const unsigned char* at, DigitLine* line) {
    uint64_t value = 0;
    int count = LeadingDigits(at, &value);
    if (count == 0 || count > 9 || at[count] != '\r' || at[count + 1] != '\n') return false;
    *line = DigitLine{static_cast<int32_t>(value), count, at};
    return true;
  }

  /// The bytes of the block from the reader's place on, for a caller that
  /// takes many common lines at once; `*size` of them, none when nothing may
  /// be read. Consume(n) then takes the first n of them.
  const unsigned char* Ahead(size_t* size) const {
    *size = PendingFailure == 0 && open_ ? filled_ - next_ : 0;
    return buffer_ + next_;
  }
  void Consume(size_t count) { next_ += count; }

  /// True when no further byte can be read: the physical end, or Ctrl-Z next.
  bool AtEnd();

  /// Releases the file; 103 when the reader is not open.
  void Close();

  /// Puts the reader in its start state, closed, without touching a file a
  /// run before may have left open. A program calls it first.
  void Reset();

  bool IsOpen() const { return open_; }

 private:
  friend class TextReaderProbe;  // the tests' view (testsupport/reader_probe.h)

  static constexpr int kEnd = -1;

  /// The next byte without consuming it, or kEnd at the end of the file or
  /// after a failed read.
  int Peek() {
    if (next_ < filled_) return buffer_[next_];
    return Refill();
  }
  int Refill();

  /// Common start of the reading operations: false when nothing may be read.
  bool MayRead();

  bool open_ = false;
  bool physical_end_ = false;
  Handle handle_ = -1;
  int64_t buffer_start_ = 0;  // file offset of buffer_[0]
  size_t next_ = 0;
  size_t filled_ = 0;
  unsigned char buffer_[kReaderBlockSize];
};

}  // namespace chkio
