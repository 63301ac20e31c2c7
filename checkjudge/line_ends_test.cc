#include "checkjudge/line_ends.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

// The copy and the test, sixteen bytes a vector and eight a word, against
// the plain rule, on texts of CR, LF and other bytes in every arrangement
// that vectors, words, runs and block ends can cut.
TEST(ConvertLineEnds, AgreesWithThePlainRuleInEveryArrangement) {
  std::mt19937 random(7);
  const char kBytes[] = {'\r', '\n', 'a', '\n', '7'};
  for (int round = 0; round < 3000; ++round) {
    std::string text(round % 3 == 0 ? random() % 300 : random() % 70, ' ');
    for (char& c : text) c = kBytes[random() % sizeof kBytes];
    std::string expected;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) expected += '\r';
      expected += text[i];
    }
    std::vector<std::string> blocks;
    for (size_t at = 0; at < text.size();) {
      size_t size = std::min<size_t>(text.size() - at, random() % (round % 2 == 0 ? 20 : 150) + 1);
      blocks.push_back(text.substr(at, size));
      at += size;
    }
    EXPECT_EQ(Convert(blocks), expected) << text;
    bool after_cr = random() % 2 == 0;
    std::string with_before = (after_cr ? "\r" : "x") + text;
    EXPECT_EQ(HasBareLf(text.data(), text.size(), after_cr),
              Convert({with_before}).size() != with_before.size())
        << text << " after a CR: " << after_cr;
    EXPECT_FALSE(HasBareLf(expected.data(), expected.size(), false)) << expected;
  }
}

}  // namespace
}  // namespace checkjudge
