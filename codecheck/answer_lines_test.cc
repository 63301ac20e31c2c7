#include "codecheck/answer_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "chkio/failure.h"
#include "chkio/text_reader.h"
#include "codecheck/work_file.h"
#include "testsupport/files.h"
#include "testsupport/reader_probe.h"

namespace codecheck {
namespace {

class AnswerLinesTest : public ::testing::Test {
 protected:
  void SetUp() override { chkio::PendingFailure = 0; }
  void TearDown() override {
    CloseWorkFile();
    chkio::PendingFailure = 0;
  }
  testsupport::InTempDir dir_;
};

DigitString Text(const char* text) {
  DigitString record;
  record.Assign(text);
  return record;
}

TEST_F(AnswerLinesTest, TakesTheCommonLinesThatFollowARecordOfTenCharacters) {
  // Records of ten characters: lines of ten digits are taken while their
  // number is a whole number (up to 2147483647), and shorter ones brought
  // to ten characters; the first line that is none of these, or does not
  // increase, is left to the reader.
  struct Case {
    const char* what;
    std::string after;       // the lines after the first, 1000000000
    int taken;               // how many of them are taken
    std::string last_text;   // the last record's text
  };
  const Case cases[] = {
      {"ten digits up to the largest number", "1000000007\r\n2147483647\r\n2147483648\r\n", 2,
       "2147483647"},
      {"beyond the largest number, whatever it is modulo 2^32", "6294967296\r\n", 0,
       "1000000000"},
      {"nine digits are no increase", "999999999\r\n", 0, "1000000000"},
      {"a line with a blank", "1000000001\r\n1000000002 \r\n", 1, "1000000001"},
      {"eleven digits", "1000000001\r\n01000000002\r\n", 1, "1000000001"},
  };
  for (const Case& c : cases) {
    testsupport::WriteFile("output.txt", "1000000000\r\n" + c.after + std::string(16, '\n'));
    static chkio::TextReader reader;
    reader.Open("output.txt");
    int32_t current = reader.ReadNumber();
    reader.SkipLine();
    DigitString record = Text("1000000000");
    int32_t index = 0;
    CreateWorkFile("output2.txt");
    RecordLineAndFollowing(reader, {}, record, 10, &current, &index, 100, chkio::Location{0x1234, 0x0042});
    EXPECT_EQ(index, c.taken) << c.what;
    EXPECT_EQ(record.view(), c.last_text) << c.what;
    EXPECT_EQ(std::to_string(current), c.last_text) << c.what;
    CloseWorkFile();
    std::string bytes = testsupport::ReadFile("output2.txt");
    ASSERT_EQ(bytes.size(), 11u * (c.taken + 1)) << c.what;
    EXPECT_EQ(bytes.substr(bytes.size() - 11), "\x0A" + c.last_text) << c.what;
    // The reader stands at the first line not taken.
    size_t at = 12;
    for (int i = 0; i < c.taken; ++i) at = c.after.find("\r\n", at - 12) + 2 + 12;
    EXPECT_EQ(testsupport::ReaderPosition(reader), static_cast<int64_t>(at)) << c.what;
    reader.Close();
  }
}

TEST_F(AnswerLinesTest, TakesTheCommonLinesOfEveryLengthAsTheReaderWould) {
  // Random lines after a first record, for records of every length: the
  // lines taken must be exactly those the reader would take one by one
  // (one to nine digits, or ten making at most 2147483647, no more than
  // the length, each above the one before), each record the number padded.
  std::mt19937 random(17);
  auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  for (int round = 0; round < 50; ++round) {
    for (int length = 1; length <= 10; ++length) {
      SCOPED_TRACE(testing::Message() << "length " << length << ", round " << round);
      std::string shown;
      std::vector<std::string> lines;
      for (int i = 0; i < 12; ++i) {
        int kind = static_cast<int>(random() % 10);
        int count = kind < 4 ? length : kind < 6 ? length - 1 : 1 + static_cast<int>(random() % 10);
        std::string line = digits(count < 1 ? 1 : count);
        if (kind == 9) line.insert(random() % (line.size() + 1), 1, "x -+"[random() % 4]);
        lines.push_back(line);
      }
      if (random() % 2 == 0) std::sort(lines.begin(), lines.end());  // more of them increase
      // The reader's way: the lines taken, the last value.
      int64_t previous = 0;
      size_t expected = 0;
      for (const std::string& line : lines) {
        bool plain = line.find_first_not_of("0123456789") == std::string::npos;
        if (!plain || static_cast<int>(line.size()) > length) break;
        int64_t value = std::stoll(line);
        if (line.size() == 10 && value > 2147483647) break;
        if (value <= previous) break;
        previous = value;
        ++expected;
      }
      std::string text = "0\r\n";
      for (const std::string& line : lines) text += line + "\r\n";
      testsupport::WriteFile("output.txt", text + std::string(16, '\n'));
      static chkio::TextReader reader;
      reader.Open("output.txt");
      int32_t current = reader.ReadNumber();
      reader.SkipLine();
      DigitString record = Text(std::string(static_cast<size_t>(length), '0').c_str());
      int32_t index = 0;
      CreateWorkFile("output2.txt");
      RecordLineAndFollowing(reader, {}, record, static_cast<size_t>(length), &current, &index,
                             100, chkio::Location{0x1234, 0x0042});
      for (const std::string& line : lines) shown += line + " ";
      ASSERT_EQ(index, static_cast<int32_t>(expected)) << shown;
      EXPECT_EQ(current, previous);
      std::string padded = std::to_string(previous);
      padded.insert(0, static_cast<size_t>(length) - padded.size(), '0');
      EXPECT_EQ(record.view(), padded);
      CloseWorkFile();
      std::string bytes = testsupport::ReadFile("output2.txt");
      ASSERT_EQ(bytes.size(), 11u * (expected + 1));
      for (size_t i = 0; i < expected; ++i) {
        std::string want = std::to_string(std::stoll(lines[i]));
        want.insert(0, static_cast<size_t>(length) - want.size(), '0');
        EXPECT_EQ(bytes.substr(11 * (i + 1), 1 + static_cast<size_t>(length)),
                  std::string(1, static_cast<char>(length)) + want);
      }
      size_t at = 3;  // the reader stands at the first line not taken
      for (size_t i = 0; i < expected; ++i) at += lines[i].size() + 2;
      EXPECT_EQ(testsupport::ReaderPosition(reader), static_cast<int64_t>(at));
      reader.Close();
    }
  }
}

}  // namespace
}  // namespace codecheck
