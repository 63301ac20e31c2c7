#include "checkjudge/verdict.h"

#include <gtest/gtest.h>

#include "chkio/cp866.h"
#include "testsupport/files.h"

namespace checkjudge {
namespace {

std::string C(std::string_view text) { return std::string(text); }

const std::string kSegHeader = "Test N 1\r\n";
const std::string kSegPassed = C(chkio::Cp866(u8"Тест прошел\r\n"));
const std::string kSegFailed =
    C(chkio::Cp866(u8"Тест ")) + "\x07" + C(chkio::Cp866(u8"НЕ прошел\r\n"));
const std::string kCodeFound = C(chkio::Cp866(u8"Число строк файла совпадает с требуемым.\r\n")) +
                               C(chkio::Cp866(u8"Условие монотонности не нарушено.\r\n")) +
                               " --- ERROR --- 00 01 \r\n" +
                               C(chkio::Cp866(u8"Обнаружено 1 ошибок! Тест не пройден.\r\n"));

TEST(Judge, MapsEveryOutcomeToItsVerdict) {
  auto segcheck = [](std::string report, int exit_code = 0) {
    Outcome outcome;
    outcome.segcheck = true;
    outcome.ran = true;
    outcome.exit_code = exit_code;
    outcome.report = std::move(report);
    return outcome;
  };
  auto codecheck = [](std::string report, int exit_code = 0, std::string message = "") {
    Outcome outcome;
    outcome.ran = true;
    outcome.exit_code = exit_code;
    outcome.report = std::move(report);
    outcome.message = std::move(message);
    return outcome;
  };
  Outcome missing;
  missing.output_missing = true;
  Outcome malformed_input = codecheck("", 106);
  malformed_input.input_malformed = true;
  Outcome killed;
  killed.trouble = "the checker was ended by signal 9";
  struct Case {
    Outcome outcome;
    Verdict verdict;
    std::string headline;
  };
  const Case cases[] = {
      {segcheck(kSegHeader + kSegPassed), Verdict::kAccepted, "accepted: Тест прошел"},
      {segcheck(kSegHeader + C(chkio::Cp866(u8"неправильный отрезок N 2\r\n")) + kSegFailed),
       Verdict::kWrongAnswer, "wrong answer: неправильный отрезок N 2"},
      {segcheck(kSegHeader + kSegFailed), Verdict::kWrongAnswer, "wrong answer: Тест НЕ прошел"},
      {segcheck(C(chkio::Cp866(u8"Ошибка в параметре!\r\n"))), Verdict::kJudgeError,
       "judge error: Ошибка в параметре!"},
      {segcheck(kSegHeader + "Runtime error 106 at 1234:0042.\r\n", 106),
       Verdict::kPresentationError,
       "presentation error: the contestant's output holds a malformed number"},
      {codecheck(kCodeFound), Verdict::kWrongAnswer,
       "wrong answer: Обнаружено 1 ошибок! Тест не пройден."},
      {codecheck(C(chkio::Cp866(u8"Совпадений не обнаружено!\r\n")) + "0.01\r\n"),
       Verdict::kAccepted, "accepted: Совпадений не обнаружено!"},
      {codecheck("", 101, "Runtime error 101 at 1234:0042.\r\n"), Verdict::kJudgeError,
       "judge error: the checker failed: Runtime error 101 at 1234:0042."},
      {missing, Verdict::kPresentationError,
       "presentation error: the contestant's output is missing"},
      {malformed_input, Verdict::kJudgeError,
       "judge error: the task input holds a malformed number"},
      {killed, Verdict::kJudgeError, "judge error: the checker was ended by signal 9"},
      {codecheck(""), Verdict::kJudgeError, "judge error: the checker's report has no verdict"},
  };
  for (const Case& c : cases) {
    Judgement judgement = Judge(c.outcome);
    EXPECT_EQ(judgement.verdict, c.verdict) << c.headline;
    EXPECT_EQ(judgement.headline, c.headline);
  }
}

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

TEST(MessageText, HoldsTheHeadlineTheReportAndTheRuntimeError) {
  Outcome outcome;
  outcome.report = "Test N 1\r\n";
  outcome.message = "Runtime error 002 at 0000:0001.\r\n";
  EXPECT_EQ(MessageText({Verdict::kJudgeError, "judge error: x"}, outcome),
            "judge error: x\nTest N 1\nRuntime error 002 at 0000:0001.\n");
}

}  // namespace
}  // namespace checkjudge
