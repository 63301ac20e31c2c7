// The reader of a text file: a block at a time, numbers and line ends by
// the reading rules, the common line of digits taken whole.
#include "chkio/text_reader.h"

#include <cstring>
#include <string_view>

#include "chkio/digits.h"
#include "chkio/number_text.h"
#include "chkio/pending_failure.h"

namespace chkio {
namespace {

constexpr unsigned char kCtrlZ = 26;
constexpr unsigned char kCR = 13;
constexpr unsigned char kLF = 10;
constexpr size_t kMaxToken = 32;

// The lower bound keeps kEnd, which is -1, from counting as a separator; otherwise ReadNumber
// would skip forever at the end.
bool IsSeparator(int c) { return c >= 0 && c <= 32 && c != kCtrlZ; }

}  // namespace

TextReader::~TextReader() {
  // A failure of this close is dropped; call Close to have it stored.
  if (open_) CurrentPlatform().Close(handle_);
}

int TextReader::Refill() {
  if (physical_end_ || PendingFailure != 0) return kEnd;
  CheckInterrupt();
  buffer_start_ += static_cast<int64_t>(filled_);
  next_ = 0;
  filled_ = 0;
  size_t got = 0;
  FailureCode code = CurrentPlatform().Read(handle_, buffer_, sizeof buffer_, &got);
  if (code != 0) {
    StoreFailure(code);
    return kEnd;
  }
  if (got == 0) {
    physical_end_ = true;
    return kEnd;
  }
  filled_ = got;
  return buffer_[0];
}

bool TextReader::MayRead() {
  if (PendingFailure != 0) return false;
  if (!open_) {
    StoreFailure(104);
    return false;
  }
  return true;
}

void TextReader::Open(const char* name) {
  if (open_) {
    // Cleared whatever the close returns, so the destructor cannot close the same handle again.
    open_ = false;
    StoreFailure(CurrentPlatform().Close(handle_));
  }
  buffer_start_ = 0;
  next_ = 0;
  filled_ = 0;
  physical_end_ = false;
  FailureCode code = CurrentPlatform().OpenRead(name, &handle_);
  if (code != 0) {
    StoreFailure(code);
    return;
  }
  open_ = true;
}

int32_t TextReader::ReadNumber() {
  if (!MayRead()) return 0;
  // The common case first: up to ten decimal digits that lie whole in the
  // block, followed by a byte that ends them; eight are read at once.
  const unsigned char* at = buffer_ + next_;
  const unsigned char* end = buffer_ + filled_;
  while (at < end && IsSeparator(*at)) ++at;
  next_ = static_cast<size_t>(at - buffer_);
  // Eleven bytes ensure that at[count] lies in the block even after ten digits.
  if (end - at > 10) {
    uint64_t value = 0;
    int count = chkio::LeadingDigits(at, &value);
    // Otherwise next_ still stands at the token's first byte, and the slower path below reads it
    // from there.
    if (count > 0 && at[count] <= 32 && value <= 2147483647u) {
      next_ += static_cast<size_t>(count);
      return static_cast<int32_t>(value);
    }
  }

  int c = Peek();
  while (IsSeparator(c)) {
    ++next_;
    c = Peek();
  }
  // Ctrl-Z is not consumed, so later reads stop at it too.
  if (c == kEnd || c == kCtrlZ) return 0;

  char token[kMaxToken];
  size_t length = 0;
  // A run of 40 digits yields a token of 32; the other 8 begin the next one.
  while (length < kMaxToken) {
    c = Peek();
    if (c <= 32) break;  // a separator, Ctrl-Z or the end ends the token
    token[length++] = static_cast<char>(c);
    ++next_;
  }
  if (PendingFailure != 0) return 0;  // the read after the token failed
  int32_t value = 0;
  if (!ConvertNumber(std::string_view(token, length), &value)) {
    StoreFailure(106);
    return 0;
  }
  return value;
}

bool TextReader::ReadDigitLine(DigitLine* line) {
  // DigitLineAt needs 16 bytes, so even a common line is declined near the block's end.
  if (PendingFailure != 0 || !open_ || filled_ - next_ < 16) return false;
  if (!DigitLineAt(buffer_ + next_, line)) return false;
  next_ += static_cast<size_t>(line->count) + 2;
  return true;
}

void TextReader::SkipLine() {
  if (!MayRead()) return;
  for (;;) {
    // Scan the block for the line end or the end of the text.
    while (next_ < filled_) {
      unsigned char c = buffer_[next_];
      if (c == kCtrlZ) return;
      ++next_;
      if (c == kCR) {
        // When CR is the block's last byte, Peek fetches the next block, so an LF there still
        // belongs to this line end.
        if (Peek() == kLF) ++next_;
        return;
      }
    }
    if (Refill() == kEnd) return;
  }
}

bool TextReader::AtEnd() {
  if (!MayRead()) return true;
  int c = Peek();
  return c == kEnd || c == kCtrlZ;
}

void TextReader::Reset() {
  open_ = false;
  physical_end_ = false;
  handle_ = -1;
  buffer_start_ = 0;
  next_ = 0;
  filled_ = 0;
}

void TextReader::Close() {
  if (!open_) {
    StoreFailure(103);
    return;
  }
  open_ = false;
  StoreFailure(CurrentPlatform().Close(handle_));
}

}  // namespace chkio
