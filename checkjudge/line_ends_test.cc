#include "checkjudge/line_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace checkjudge {
namespace {

// The text in blocks as given, converted block by block.
std::string Convert(const std::vector<std::string>& blocks) {
  std::string out;
  bool after_cr = false;
  for (const std::string& block : blocks) {
    std::string converted(2 * block.size(), '\0');
    converted.resize(ConvertLineEnds(block.data(), block.size(), &after_cr, converted.data()));
    out += converted;
  }
  return out;
}

TEST(ConvertLineEnds, GivesEveryBareLfACrAndNoOtherByteChanges) {
  const struct {
    std::vector<std::string> blocks;
    std::string expected;
  } cases[] = {
      {{"1\n2\n"}, "1\r\n2\r\n"},
      {{"1\r\n2\r\n"}, "1\r\n2\r\n"},
      {{"1\r\n2\n3"}, "1\r\n2\r\n3"},
      {{"\n\n"}, "\r\n\r\n"},
      {{"1\r", "\n2"}, "1\r\n2"},  // a CR LF split between blocks stays one line end
      {{"1", "\n"}, "1\r\n"},
      {{"", "1\n"}, "1\r\n"},
      {{"a\rb\x1a\n"}, "a\rb\x1a\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.blocks), c.expected) << c.expected;
  // Converting a converted text again changes nothing.
  EXPECT_EQ(Convert({Convert({"1\n2\r\n\n"})}), "1\r\n2\r\n\r\n");
}

// In place, the text read into the back half of a buffer and converted to
// its front, as the judge's files are read once they have shown an LF.
TEST(ConvertLineEnds, WorksInPlaceFromTheBackHalfOfABuffer) {
  for (const std::string text : {"\n\n\n\n", "12\n\r\n\n3", "\r\r\n\n", "abcd"}) {
    std::string buffer(2 * text.size(), '?');
    buffer.replace(text.size(), text.size(), text);
    bool after_cr = false;
    buffer.resize(ConvertLineEnds(buffer.data() + text.size(), text.size(), &after_cr,
                                  buffer.data()));
    EXPECT_EQ(buffer, Convert({text})) << text;
  }
}

}  // namespace
}  // namespace checkjudge
