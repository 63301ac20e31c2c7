#include "checkjudge/message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chkio/cp866.h"
#include "testsupport/files.h"

namespace checkjudge {
namespace {

// The lines of `text`, which ends with LF.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// A dense report of `count` error lines, as codecheck writes it.
std::string ErrorReport(int count) {
  std::string report;
  for (int i = 0; i < count; ++i) {
    report += " --- ERROR --- " + std::to_string(1000 + i) + " " + std::to_string(2000 + i) + " \r\n";
  }
  return report + std::string(chkio::Cp866(u8"Обнаружено ")) + std::to_string(count) +
         std::string(chkio::Cp866(u8" ошибок! Тест не пройден.\r\n"));
}

std::string Build(const std::string& report, size_t budget, size_t block,
                  LineCost cost = PlainCost, const std::string& after = "") {
  MessageBuilder builder(budget, cost);
  for (size_t at = 0; at < report.size(); at += block) {
    builder.Write(report.data() + at, std::min(block, report.size() - at));
  }
  builder.Finish();
  return builder.Compose("headline", after);
}

size_t Cost(const std::string& message, LineCost cost) {
  size_t sum = 0;
  for (const std::string& line : LinesOf(message)) sum += cost(line);
  return sum;
}

TEST(MessageBuilder, HoldsAReportThatFitsWhole) {
  std::string report = "Test N 1\r\n" + std::string(chkio::Cp866(u8"Тест ")) + "\x07" +
                       std::string(chkio::Cp866(u8"НЕ прошел\r\n"));
  EXPECT_EQ(Build(report, 1000, 65536, PlainCost, "Runtime error 002 at 0000:0001.\n"),
            "headline\nTest N 1\nТест НЕ прошел\nRuntime error 002 at 0000:0001.\n");
  // A last line without its end is taken too; a CR alone ends a line.
  EXPECT_EQ(Build("a\rb\r\nc", 1000, 65536), "headline\na\nb\nc\n");
}

TEST(MessageBuilder, CutsALongReportToItsHeadAndItsLastLines) {
  const int count = 100000;
  std::string report = ErrorReport(count);
  for (size_t budget : {300, 2000, 48000}) {
    std::string message = Build(report, budget, 65536);
    SCOPED_TRACE(budget);
    EXPECT_LE(message.size(), budget);
    std::vector<std::string> lines = LinesOf(message);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "headline");
    EXPECT_EQ(lines.back(), "Обнаружено 100000 ошибок! Тест не пройден.");
    // The head is the report's first lines; the notice tells what is left
    // out, and the lines shown and those not shown make the whole report.
    size_t notice = 0;
    while (notice < lines.size() && lines[notice].rfind("[", 0) != 0) ++notice;
    ASSERT_LT(notice, lines.size());
    for (size_t i = 1; i < notice; ++i) {
      EXPECT_EQ(lines[i], " --- ERROR --- " + std::to_string(999 + i) + " " +
                              std::to_string(1999 + i) + " ");
    }
    // Report bytes: the error lines are ASCII, the verdict line one byte a
    // letter in code page 866.
    size_t shown = lines.size() - 2;
    size_t shown_bytes = std::string(chkio::Cp866(u8"Обнаружено 100000 ошибок! Тест не пройден.\r\n")).size();
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
      if (i != notice) shown_bytes += lines[i].size() + 2;
    }
    EXPECT_EQ(lines[notice], "[" + std::to_string(count + 1 - shown) + " lines of the report (" +
                                 std::to_string(report.size() - shown_bytes) + " bytes) not shown]");
  }
}

TEST(MessageBuilder, GivesTheSameMessageWhateverTheBlocks) {
  std::string report = "1\r\n2\r" + std::string(5000, 'x') + "\r\n\r\n3\r\n" + ErrorReport(300);
  std::string whole = Build(report, 3000, report.size());
  for (size_t block : {1, 2, 3, 7, 4096}) EXPECT_EQ(Build(report, 3000, block), whole) << block;
}

TEST(MessageBuilder, CountsEachLineAsTheJudgeShowsIt) {
  auto cms = [](std::string_view line) { return 15 + line.size() + 1; };
  std::string message = Build(ErrorReport(10000), 2000, 65536, cms);
  EXPECT_LE(Cost(message, cms), 2000u);
  EXPECT_GT(Cost(message, cms), 1500u);
  // The headline stays when nothing else fits.
  EXPECT_EQ(Build(ErrorReport(10), 5, 65536), "headline\n");
  // A line that alone is longer than any judge shows is cut.
  std::string longest = LinesOf(Build(std::string(10000, 'y') + "\r\n", 100000, 65536))[1];
  EXPECT_EQ(longest.size(), kMessageLineLimit);
  EXPECT_TRUE(testsupport::IsValidUtf8(Build(std::string(5000, '\xE0') + "\r\n", 100000, 65536)));
}

}  // namespace
}  // namespace checkjudge
