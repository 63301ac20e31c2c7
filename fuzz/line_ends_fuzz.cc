// Converts arbitrary bytes to CR LF line ends in arbitrary chunks, the way
// a judge's file reaches the checker, and checks the result against a plain
// model: every LF that no CR precedes gets a CR before it, and no other
// byte changes, wherever the chunks are cut. A chunk goes as it is until
// the first LF without its CR (HasBareLf), then every chunk is converted;
// both must give what the model gives, and HasBareLf must agree with it on
// every chunk.
//
// Input: one byte for the largest chunk, then the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checkjudge/line_ends.h"
#include "fuzz/property.h"

namespace {

using fuzz::Check;

// The rule, a byte at a time.
std::string Model(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

bool ModelHasBareLf(std::string_view chunk, bool after_cr) {
  for (size_t i = 0; i < chunk.size(); ++i) {
    bool before_cr = i == 0 ? after_cr : chunk[i - 1] == '\r';
    if (chunk[i] == '\n' && !before_cr) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t largest = data[0] % 200 + 1;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  // The chunk sizes: from the text's own bytes, so that every cut is tried.
  std::string as_read;
  std::string always_converted;
  bool after_cr = false;
  bool after_cr_always = false;
  bool converting = false;
  for (size_t at = 0, turn = 0; at < text.size(); ++turn) {
    size_t length = static_cast<unsigned char>(text[(at + turn) % text.size()]) % largest + 1;
    if (length > text.size() - at) length = text.size() - at;
    std::string_view chunk = text.substr(at, length);
    bool bare = checkjudge::HasBareLf(chunk.data(), chunk.size(), after_cr);
    Check(bare == ModelHasBareLf(chunk, after_cr), "HasBareLf agrees with the rule");
    std::string out(2 * chunk.size() + 16, '\x55');
    if (!converting && !bare) {
      as_read += chunk;
      after_cr = !chunk.empty() && chunk.back() == '\r';
    } else {
      converting = true;
      size_t put = checkjudge::ConvertLineEnds(chunk.data(), chunk.size(), &after_cr, out.data());
      Check(put <= 2 * chunk.size(), "a chunk at most doubles");
      for (size_t i = 2 * chunk.size(); i < out.size(); ++i) {
        Check(out[i] == '\x55', "no byte beyond twice the chunk is written");
      }
      as_read.append(out.data(), put);
    }
    size_t put = checkjudge::ConvertLineEnds(chunk.data(), chunk.size(), &after_cr_always,
                                             out.data());
    always_converted.append(out.data(), put);
    at += length;
  }
  std::string expected = Model(text);
  Check(as_read == expected, "the text as read is the converted text");
  Check(always_converted == expected, "converting every chunk gives the converted text");
  Check(!checkjudge::HasBareLf(expected.data(), expected.size(), false),
        "a converted text has no LF without its CR");
  return 0;
}
