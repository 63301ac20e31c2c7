/*
 * Checks the judge from report text to finished headline. Report pieces in code page 866 are
 * joined into whole reports, Facts runs them through MessageBuilder, and Ran wraps the result in
 * an Outcome for Judge. One table pairs outcomes with a verdict and the exact headline; the other
 * tests give Judge unprintable or overlong text and call Headline directly. The expected headlines
 * are spelled out in full, so a change of wording or of the length limit in the judge has to be
 * matched here.
 */
#include "checkjudge/verdict.h"

#include <gtest/gtest.h>

#include "checkjudge/message.h"
#include "chkio/cp866.h"
#include "testsupport/files.h"

namespace checkjudge {
namespace {

// Makes a std::string of each piece, because string views cannot be joined with +.
std::string C(std::string_view text) { return std::string(text); }

// The header takes the report's first line, so the second is either the first problem or the
// verdict, as JudgeSegcheck expects.
const std::string kSegHeader = "Test N 1\r\n";
const std::string kSegPassed = C(chkio::Cp866(u8"Тест прошел\r\n"));
// A byte 7 stands between the two parts, so the line cannot be matched as one plain text; the
// expected headline shows the words without it.
const std::string kSegFailed =
    C(chkio::Cp866(u8"Тест ")) + "\x07" + C(chkio::Cp866(u8"НЕ прошел\r\n"));
// Neither line holds codecheck's pass or failure text, so the verdict is found on a line further
// down.
const std::string kCodeHead = C(chkio::Cp866(u8"Число строк файла совпадает с требуемым.\r\n")) +
                              C(chkio::Cp866(u8"Условие монотонности не нарушено.\r\n"));
// Two error lines check that the first one is quoted: the headline must show 00 and 01, not 01 and
// 02.
const std::string kCodeFound = kCodeHead + " --- ERROR --- 00 01 \r\n --- ERROR --- 01 02 \r\n" +
                               C(chkio::Cp866(u8"Обнаружено 2 ошибок! Тест не пройден.\r\n"));

// The facts of a report as the message builder gathers them.
ReportFacts Facts(const std::string& report) {
  MessageBuilder builder(100000, PlainCost);
  builder.Write(report.data(), report.size());
  builder.Finish();
  // Returned by value, so the facts outlive the local builder.
  return builder.facts();
}

Outcome Ran(bool segcheck, const std::string& report, int exit_code = 0,
            std::string message = "") {
  Outcome outcome;
  outcome.segcheck = segcheck;
  // Without this Judge would stop at "the checker did not end by itself" before it looked at the
  // exit code or the report.
  outcome.ran = true;
  outcome.exit_code = exit_code;
  outcome.report = Facts(report);
  // Judge reads this only for codecheck with a nonzero exit code, so most cases leave it empty.
  outcome.message = std::move(message);
  return outcome;
}

TEST(Judge, MapsEveryOutcomeToItsVerdict) {
  // `ran` stays false here and in `stopped`, which shows that both conditions are judged before
  // that flag.
  Outcome missing;
  missing.output_missing = true;
  // Exit code 106 alone would be a presentation error; with the flag set, the verdict must be a
  // judge error.
  Outcome malformed_input = Ran(false, "", 106);
  malformed_input.input_malformed = true;
  Outcome stopped;
  stopped.trouble = "the checker ran longer than the time limit of 2 s";
  struct Case {
    Outcome outcome;
    Verdict verdict;
    std::string headline;
  };
  // Many expected headlines end early because of the limit of 120 bytes, in which a Cyrillic
  // letter takes two. In the first wrong answer the English part ends at byte 96, and ": " with
  // the 24 bytes of "неправильный" would reach 122. The cut therefore falls at the space after the
  // colon, and the colon goes too. In the next case there is still room for "отрезок N 3" but not
  // for the word after it.
  const Case cases[] = {
      {Ran(true, kSegHeader + kSegPassed), Verdict::kAccepted,
       "accepted: the segments are listed, chosen once and apart: Тест прошел"},
      {Ran(true, kSegHeader + C(chkio::Cp866(u8"неправильный отрезок N 2\r\n")) +
                     C(chkio::Cp866(u8"отрезок N 3 пересекает\r\n")) + kSegFailed),
       Verdict::kWrongAnswer,
       "wrong answer: 2 problem lines, the first: answer line 2 is no listed segment or one "
       "chosen twice"},
      {Ran(true, kSegHeader + C(chkio::Cp866(u8"отрезок N 3 пересекает\r\n")) + kSegFailed),
       Verdict::kWrongAnswer,
       "wrong answer: 1 problem line: the segment at place 3 by left end meets the one before it: "
       "отрезок N 3"},
      {Ran(true, kSegHeader + C(chkio::Cp866(u8"число отрезков не совпало\r\n")) + kSegFailed),
       Verdict::kWrongAnswer,
       "wrong answer: the answer holds the wrong number of segments: число отрезков не совпало"},
      {Ran(true, kSegHeader + kSegFailed), Verdict::kWrongAnswer,
       "wrong answer: the answer failed: Тест НЕ прошел"},
      {Ran(true, C(chkio::Cp866(u8"Ошибка в параметре!\r\n"))), Verdict::kJudgeError,
       "judge error: segcheck refused its test number: Ошибка в параметре!"},
      {Ran(true, kSegHeader + "Runtime error 106 at 1234:0042.\r\n", 106),
       Verdict::kPresentationError,
       "presentation error: the contestant's output holds a malformed number"},
      {Ran(true, kSegHeader + "Runtime error 005 at 1234:0042.\r\n", 5), Verdict::kJudgeError,
       "judge error: the checker failed: Runtime error 005 at 1234:0042."},
      {Ran(false, kCodeFound), Verdict::kWrongAnswer,
       "wrong answer: 2 error lines (numbers one digit apart), the first 00 and 01: Обнаружено 2 "
       "ошибок!"},
      {Ran(false, kCodeHead + " --- ERROR --- -5 \r\n" +
                      C(chkio::Cp866(u8"Обнаружено 1 ошибок! Тест не пройден.\r\n"))),
       Verdict::kWrongAnswer,
       "wrong answer: 1 error line (numbers one digit apart), -5: Обнаружено 1 ошибок! Тест не"},
      // An error line too long to keep holds no whole number to show.
      {Ran(false, kCodeHead + " --- ERROR --- " + std::string(170, '9') + " 1 \r\n" +
                      C(chkio::Cp866(u8"Обнаружено 1 ошибок! Тест не пройден.\r\n"))),
       Verdict::kWrongAnswer,
       "wrong answer: 1 error line (numbers one digit apart): Обнаружено 1 ошибок! Тест не "
       "пройден."},
      {Ran(false, C(chkio::Cp866(u8"Число строк файла отлично от требуемого! Тест не пройден.\r\n"))),
       Verdict::kWrongAnswer,
       "wrong answer: the number of lines is not the one the input asks for: Число строк файла "
       "отлично"},
      {Ran(false, kCodeHead.substr(0, kCodeHead.find('\n') + 1) +
                      C(chkio::Cp866(u8"Условие монотонности нарушено! Тест не пройден.\r\n"))),
       Verdict::kWrongAnswer,
       "wrong answer: the numbers do not increase strictly: Условие монотонности нарушено! Тест"},
      {Ran(false, kCodeHead + C(chkio::Cp866(u8"Условие оптимальности нарушено! Тест не пройден.\r\n")) +
                      "3 9\r\n"),
       Verdict::kWrongAnswer,
       "wrong answer: the largest number has 3 characters, N - 1 is 9: Условие оптимальности"},
      {Ran(false, kCodeHead + C(chkio::Cp866(u8"Совпадений не обнаружено!\r\n")) + "0.01\r\n"),
       Verdict::kAccepted, "accepted: no two numbers differ in one digit: Совпадений не обнаружено!"},
      {Ran(false, "", 101, "Runtime error 101 at 1234:0042.\r\n"), Verdict::kJudgeError,
       "judge error: the checker failed: Runtime error 101 at 1234:0042."},
      {missing, Verdict::kPresentationError,
       "presentation error: the contestant's output is missing"},
      {malformed_input, Verdict::kJudgeError,
       "judge error: the task input holds a malformed number"},
      {stopped, Verdict::kJudgeError,
       "judge error: the checker ran longer than the time limit of 2 s"},
      {Ran(false, ""), Verdict::kJudgeError, "judge error: the checker's report has no verdict"},
  };
  for (const Case& c : cases) {
    Judgement judgement = Judge(c.outcome);
    // The expected headline is printed on a mismatch to tell which case of the table failed.
    EXPECT_EQ(judgement.verdict, c.verdict) << c.headline;
    // The headline is so: whole words up to its limit.
    EXPECT_EQ(judgement.headline, c.headline);
    EXPECT_LE(judgement.headline.size(), kHeadlineLimit);
    // A cut inside a two-byte letter would show up here.
    EXPECT_TRUE(testsupport::IsValidUtf8(judgement.headline));
  }
}

TEST(Judge, KeepsAHeadlineShortAndPrintableWhateverAPathHolds) {
  Outcome outcome;
  // The path has no space, so its 300 letters and the raw bytes before them form a single word.
  outcome.trouble = "cannot open /tmp/\x01\x1b[2J\xff\xfe" + std::string(300, 'x');
  Judgement judgement = Judge(outcome);
  EXPECT_LE(judgement.headline.size(), kHeadlineLimit);
  EXPECT_TRUE(testsupport::IsValidUtf8(judgement.headline));
  // The path is one word too long for the room: the words before it stay.
  EXPECT_EQ(judgement.headline, "judge error: cannot open");
  // Now the text fits, so every byte can be checked: each control or invalid byte turns into four
  // characters such as \x1B. The line feed does too, which keeps the headline on one line.
  outcome.trouble = "cannot open /tmp/\x01\x1b[2J\xff\xfe\nx";
  EXPECT_EQ(Judge(outcome).headline, "judge error: cannot open /tmp/\\x01\\x1B[2J\\xFF\\xFE\\x0Ax");
}

TEST(Headline, KeepsWordsAndFiguresWhole) {
  // Taken from the constant, so the expected text below follows the mark's real length.
  const std::string mark(kCutMark);
  std::string long_word(200, 'p');
  // In the second case "Обнаружено 449996" ends at byte 116 and the next word would reach 130, so
  // the cut comes between them. In the fourth, the 13 bytes of "judge error: ", the shortened word
  // and the mark fill exactly 120. In the last, other words stand before the long one, so it is
  // dropped whole and no mark is added.
  const struct {
    std::string text, expected;
  } cases[] = {
      {"wrong answer: short", "wrong answer: short"},
      // Cut after the last whole word, and the punctuation before it.
      {"wrong answer: 449996 error lines (numbers one digit apart), the first 000000 and 000001: "
       "Обнаружено 449996 ошибок! Тест не пройден.",
       "wrong answer: 449996 error lines (numbers one digit apart), the first 000000 and 000001: "
       "Обнаружено 449996"},
      {"judge error: " + std::string(100, 'a') + " 1234567890", "judge error: " + std::string(100, 'a')},
      // A first word longer than the room is cut inside, and marked.
      {"judge error: " + long_word,
       "judge error: " + long_word.substr(0, kHeadlineLimit - 13 - mark.size()) + mark},
      {"judge error: unknown protocol '" + long_word + "'", "judge error: unknown protocol"},
  };
  for (const auto& c : cases) {
    // Called without a limit, so the default kHeadlineLimit applies.
    std::string headline = Headline(c.text);
    EXPECT_EQ(headline, c.expected);
    EXPECT_LE(headline.size(), kHeadlineLimit);
  }
}

}  // namespace
}  // namespace checkjudge
