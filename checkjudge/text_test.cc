#include "checkjudge/text.h"

#include <gtest/gtest.h>

#include "chkio/cp866.h"
#include "testsupport/files.h"

namespace checkjudge {
namespace {

// Code page 866 text as a string.
std::string C(std::string_view text) { return std::string(text); }

TEST(Cp866ToUtf8, ConvertsEveryByteToValidUtf8WithLfLineEnds) {
  std::string every;
  for (int c = 0; c < 256; ++c) every.push_back(static_cast<char>(c));
  std::string text = Cp866ToUtf8(every);
  EXPECT_TRUE(testsupport::IsValidUtf8(text));
  EXPECT_EQ(text.find('\x07'), std::string::npos);
  EXPECT_EQ(Cp866ToUtf8(C(chkio::Cp866(u8"Тест ")) + "\x07" + "\r\nA\rB\r\n"),
            "Тест \nA\nB\n");
  EXPECT_EQ(Cp866ToUtf8("\xB0\xDB\xF0\xFF"), "░█Ё\u00A0");
}

TEST(Printable, EscapesControlAndInvalidBytesAndKeepsValidText) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {"plain\ttext", "plain\ttext"},
      {"Тест ░", "Тест ░"},
      {"\x01\x7f\r\n", "\\x01\\x7F\\x0D\\x0A"},  // line ends too: one line stays one
      {"\xff\xc3", "\\xFF\\xC3"},          // no character, a cut one
      {"\xc0\xaf", "\\xC0\\xAF"},          // an overlong form
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      // A backslash is doubled: a file named "\xEF" reads as no escape.
      {"C:\\x\\xEF", "C:\\\\x\\\\xEF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(c.text), c.expected) << c.expected;
}

TEST(FitLine, CutsBetweenCharactersAndEscapesAndMarksTheCut) {
  const std::string mark(kCutMark);
  const struct {
    std::string line;
    size_t limit;
    std::string expected;
  } cases[] = {
      {"abcdef", 6, "abcdef"},
      {"abcdefghijk", 10, "abcd" + mark},
      {"abcТestxyz", 10, "abc" + mark},     // not inside the two bytes of Т
      {"ab\\x07cdefg", 10, "ab" + mark},  // not inside an escape
      {"abc\\x07defgh", 11, "abc" + mark},
      {"abcd\\x07def", 14, "abcd\\x07def"},
      {"abc\\\\defghi", 10, "abc" + mark},  // not between a backslash's two
  };
  for (const auto& c : cases) EXPECT_EQ(FitLine(c.line, c.limit), c.expected) << c.line;
  // Every byte of code page 866, escaped or not, cut anywhere.
  std::string every;
  for (int c = 0; c < 256; ++c) every.push_back(static_cast<char>(c == '\r' ? 'x' : c));
  for (size_t limit = 10; limit < 600; ++limit) {
    std::string line = ReportLine(every, limit);
    ASSERT_LE(line.size(), limit);
    ASSERT_TRUE(testsupport::IsValidUtf8(line));
    std::string whole = ReportLine(every, 100000);
    std::string shown = line.substr(0, line.size() - mark.size());
    ASSERT_EQ(whole.rfind(shown, 0), 0u);
    // What is shown ends where a piece ends.
    ASSERT_TRUE(shown.size() >= whole.size() || whole[shown.size()] != 'x' ||
                shown.size() < 2 || shown.substr(shown.size() - 2) != "\\x") << limit;
  }
}

}  // namespace
}  // namespace checkjudge
