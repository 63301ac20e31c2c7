#include "checkjudge/utf8.h"

#include <gtest/gtest.h>

namespace checkjudge {
namespace {

// Every windows-1251 byte that has a character comes back from it, and
// writes as the UTF-8 that the decoder reads as that character.
TEST(Windows1251, EveryByteComesBackFromItsCharacter) {
  for (int byte = 0x80; byte < 0x100; ++byte) {
    uint32_t code = Windows1251Character(static_cast<unsigned char>(byte));
    if (byte == 0x98) {
      EXPECT_EQ(code, 0xFFFDu);
      EXPECT_EQ(Windows1251Byte(code), 0);
      continue;
    }
    EXPECT_EQ(Windows1251Byte(code), byte) << byte;
    std::string utf8;
    AppendUtf8(utf8, code);
    size_t maximal = 0;
    ASSERT_EQ(Utf8SequenceAt(utf8, 0, &maximal), utf8.size());
    EXPECT_EQ(Utf8CodePoint(utf8, 0, utf8.size()), code);
  }
  EXPECT_EQ(Windows1251Byte(0x2550), 0);  // a box line it lacks
}

TEST(Utf8, TellsValidTextAndTheMaximalSubpartOfInvalid) {
  const struct {
    std::string text;
    size_t length, maximal;
  } cases[] = {
      {"a", 1, 0},          {"\xD0\xA7", 2, 0},     {"\xF0\x9F\x98\x80", 4, 0},
      {"\xC0\xAF", 0, 1},   // overlong
      {"\xED\xA0\x80", 0, 1},  // a surrogate
      {"\xE2\x82", 0, 2},   // cut
      {"\xF4\x90\x80\x80", 0, 1},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    size_t maximal = 0;
    EXPECT_EQ(Utf8SequenceAt(c.text, 0, &maximal), c.length) << c.text;
    if (c.length == 0) {
      EXPECT_EQ(maximal, c.maximal) << c.text;
    }
    EXPECT_EQ(IsUtf8(c.text), c.length != 0);
  }
  char escape[4];
  EXPECT_EQ(std::string(escape, ByteEscape(0xAF, escape)), "\\xAF");
}

}  // namespace
}  // namespace checkjudge
