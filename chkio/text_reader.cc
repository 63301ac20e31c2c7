#include "chkio/text_reader.h"

#include <string_view>

#include "chkio/failure.h"
#include "chkio/number_text.h"

namespace chkio {
namespace {

constexpr unsigned char kCtrlZ = 26;
constexpr unsigned char kCR = 13;
constexpr unsigned char kLF = 10;
constexpr size_t kMaxToken = 32;

bool IsSeparator(int c) { return c >= 0 && c <= 32 && c != kCtrlZ; }

}  // namespace

TextReader::~TextReader() {
  if (open_) CurrentPlatform().Close(handle_);
}

int TextReader::Refill() {
  if (physical_end_ || PendingFailure != 0) return kEnd;
  buffer_start_ += static_cast<int64_t>(filled_);
  next_ = 0;
  filled_ = 0;
  size_t got = 0;
  FailureCode code =
      CurrentPlatform().Read(handle_, buffer_, sizeof buffer_, &got);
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
    CurrentPlatform().Close(handle_);
    open_ = false;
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
  int c = Peek();
  while (IsSeparator(c)) {
    ++next_;
    c = Peek();
  }
  if (c == kEnd || c == kCtrlZ) return 0;

  char token[kMaxToken];
  size_t length = 0;
  while (length < kMaxToken) {
    c = Peek();
    if (c <= 32) break;  // a separator, Ctrl-Z or the end ends the token
    token[length++] = static_cast<char>(c);
    ++next_;
  }
  if (PendingFailure != 0) return 0;  // the read behind the token failed
  int32_t value = 0;
  if (!ConvertNumber(std::string_view(token, length), &value)) {
    StoreFailure(106);
    return 0;
  }
  return value;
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

void TextReader::Close() {
  if (!open_) {
    StoreFailure(103);
    return;
  }
  open_ = false;
  StoreFailure(CurrentPlatform().Close(handle_));
}

}  // namespace chkio
