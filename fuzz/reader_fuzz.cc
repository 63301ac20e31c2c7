// Drives a TextReader over arbitrary bytes with an arbitrary sequence of
// ReadNumber, SkipLine and AtEnd, read back in blocks of arbitrary size, and
// checks each result against a plain model of the reading rules. Also
// checks that the decimal and "$" texts of any 32-bit value read back.
//
// Input: one byte for the largest read, one for the number of steps, the
// steps (one byte each), then the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "chkio/failure.h"
#include "chkio/number_text.h"
#include "chkio/text_reader.h"
#include "testsupport/memory_platform.h"
#include "testsupport/reader_probe.h"
#include "fuzz/property.h"

namespace {

using fuzz::Check;

// The reading rules over a byte string.
struct Model {
  std::string_view bytes;
  size_t position = 0;
  uint16_t failure = 0;

  bool Ended() const {
    return position >= bytes.size() || bytes[position] == 26;
  }
  int32_t ReadNumber() {
    if (failure != 0) return 0;
    auto separator = [](unsigned char c) { return c <= 32 && c != 26; };
    while (position < bytes.size() &&
           separator(static_cast<unsigned char>(bytes[position]))) {
      ++position;
    }
    if (Ended()) return 0;
    size_t start = position;
    while (position < bytes.size() && position - start < 32 &&
           static_cast<unsigned char>(bytes[position]) > 32) {
      ++position;
    }
    int32_t value = 0;
    if (!chkio::ConvertNumber(bytes.substr(start, position - start), &value)) {
      failure = 106;
      return 0;
    }
    return value;
  }
  void SkipLine() {
    if (failure != 0) return;
    while (!Ended()) {
      char c = bytes[position++];
      if (c == '\r') {
        if (position < bytes.size() && bytes[position] == '\n') ++position;
        return;
      }
    }
  }
  bool AtEnd() const { return failure != 0 || Ended(); }
};

void CheckRoundTrip(int32_t value) {
  char text[11];
  int32_t back = 0;
  std::string decimal(text, chkio::IntegerText(value, text));
  Check(chkio::ConvertNumber(decimal, &back) && back == value, "decimal text");
  char hex[16];
  std::snprintf(hex, sizeof hex, "$%X", static_cast<uint32_t>(value));
  Check(chkio::ConvertNumber(hex, &back) && back == value, "$ text");
  std::snprintf(hex, sizeof hex, "-$%x", 0u - static_cast<uint32_t>(value));
  Check(chkio::ConvertNumber(hex, &back) && back == value, "-$ text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t read_limit = data[0] == 0 ? SIZE_MAX : data[0];
  size_t steps = data[1];
  if (size < 2 + steps) return 0;
  const uint8_t* step = data + 2;
  std::string content(reinterpret_cast<const char*>(data + 2 + steps),
                      size - 2 - steps);
  if (content.size() >= 4) {
    int32_t value;
    std::memcpy(&value, content.data(), 4);
    CheckRoundTrip(value);
  }

  testsupport::MemoryPlatform platform;
  platform.files["in.txt"] = content;
  platform.read_limit = read_limit;
  chkio::SetPlatform(&platform);
  chkio::PendingFailure = 0;
  Model model{content};
  {
    chkio::TextReader reader;
    reader.Open("in.txt");
    Check(chkio::PendingFailure == 0, "open");
    int64_t last_position = 0;
    for (size_t i = 0; i < steps; ++i) {
      switch (step[i] % 3) {
        case 0: {
          bool was_failed = model.failure != 0;
          int32_t got = reader.ReadNumber();
          int32_t expected = model.ReadNumber();
          Check(got == expected, "ReadNumber value");
          if (was_failed) Check(got == 0, "a read while a failure is pending");
          break;
        }
        case 1:
          reader.SkipLine();
          model.SkipLine();
          break;
        case 2:
          Check(reader.AtEnd() == model.AtEnd(), "AtEnd");
          break;
      }
      Check(chkio::PendingFailure == model.failure, "pending failure");
      Check(testsupport::ReaderPosition(reader) == static_cast<int64_t>(model.position), "position");
      Check(testsupport::ReaderPosition(reader) >= last_position, "position moves back");
      last_position = testsupport::ReaderPosition(reader);
    }
  }
  chkio::PendingFailure = 0;
  chkio::SetPlatform(nullptr);
  return 0;
}
