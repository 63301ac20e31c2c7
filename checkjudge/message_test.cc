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
  // Long lines with bells, in the head and among the last lines; a line
  // that the facts look for amid lines that are only counted.
  std::string bells;
  for (int i = 0; i < 3000; ++i) bells += "\x07y\x01";
  std::string report = "1\r\n2\r" + std::string(5000, 'x') + "\r\n\r\n" + bells + "\r3\r\n" +
                       ErrorReport(3000) + "Runtime error 002 at 0000:0001.\r\n" + ErrorReport(3000) +
                       bells + "\r\n" + bells + "\r";
  // The message and the facts.
  auto build = [&](size_t budget, size_t block) {
    MessageBuilder builder(budget, PlainCost);
    for (size_t at = 0; at < report.size(); at += block) {
      builder.Write(report.data() + at, std::min(block, report.size() - at));
    }
    builder.Finish();
    const ReportFacts& facts = builder.facts();
    return std::to_string(facts.lines()) + "|" + facts.second_line() + "|" + facts.last_line() +
           "|" + facts.codecheck_verdict() + "|" + facts.first_error() + "|" +
           facts.runtime_error() + "|" + builder.Compose("headline", "");
  };
  for (size_t budget : {3000, 12000}) {
    std::string whole = build(budget, report.size());
    EXPECT_NE(whole.find("|Runtime error 002 at 0000:0001.|"), std::string::npos);
    for (size_t block : {1, 2, 3, 7, 4096, 65536}) EXPECT_EQ(build(budget, block), whole) << block;
  }
}

TEST(MessageBuilder, CutsALongLineAndMarksIt) {
  std::string bells;
  for (int i = 0; i < 3000; ++i) bells += "\x07y\x01";  // each y and \x01 shows, no bell
  // Shown up to the last whole piece, "y" or "\x01", that leaves room for the mark.
  std::string shown;
  for (int i = 0; shown.size() + (i % 2 == 0 ? 1 : 4) + kCutMark.size() <= kMessageLineLimit; ++i) {
    shown += i % 2 == 0 ? "y" : "\\x01";
  }
  std::string cut = shown + std::string(kCutMark);
  // In the head, and among the last lines, alike.
  std::vector<std::string> lines = LinesOf(Build(bells + "\r\n" + ErrorReport(2000) + bells + "\r\n",
                                                 20000, 65536));
  EXPECT_EQ(lines[1], cut);
  EXPECT_EQ(lines.back(), cut);
  // A line end inside a report line is shown escaped, on the same line.
  EXPECT_EQ(Build("a\nb\r\n", 1000, 65536), "headline\na\\x0Ab\n");
}

TEST(MessageBuilder, CountsWhatItLeavesOutWhenTheRestNeedsMuchOfTheHead) {
  // A head of more lines than it keeps a note of, and lines after the
  // report that take back more room than that.
  std::string report = ErrorReport(60000);
  std::string after;
  for (int i = 0; i < 80; ++i) after += std::string(3990, 'a' + i % 26) + "\n";
  const size_t budget = 1 << 20;
  MessageBuilder builder(budget, PlainCost);
  builder.Write(report.data(), report.size());
  builder.Finish();
  std::string message = builder.Compose("headline", after);
  EXPECT_LE(message.size(), budget);
  std::vector<std::string> lines = LinesOf(message);
  size_t notice = 0;
  while (notice < lines.size() && lines[notice].rfind("[", 0) != 0) ++notice;
  ASSERT_LT(notice, lines.size());
  // The report's lines shown and those counted as not shown make it whole.
  int64_t shown_lines = 0, shown_bytes = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (i == notice || lines[i].size() > 100) continue;
    ++shown_lines;
    shown_bytes += static_cast<int64_t>(lines[i].size()) + 2;
  }
  std::string verdict = std::string(chkio::Cp866(u8"Обнаружено 60000 ошибок! Тест не пройден.\r\n"));
  shown_bytes += static_cast<int64_t>(verdict.size()) -
                 static_cast<int64_t>(LinesOf(Build(verdict, 1000, 65536))[1].size()) - 2;
  EXPECT_EQ(lines[notice], "[" + std::to_string(60001 - shown_lines) + " lines of the report (" +
                               std::to_string(static_cast<int64_t>(report.size()) - shown_bytes) +
                               " bytes) not shown]");
  EXPECT_EQ(lines.back(), std::string(3990, 'a' + 79 % 26));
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
