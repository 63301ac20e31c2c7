/*
 * Turns what a checker's run left behind into a verdict and a one-line UTF-8 headline.
 * ReportFacts::Take sees the report line by line and keeps the few lines that matter, still in
 * code page 866. Judge then sorts out runs that went wrong, in a fixed order, and passes a run
 * with exit code 0 to JudgeSegcheck or JudgeCodecheck, which compare the kept lines with the texts
 * below. Each result is built by Make, which turns the deciding line into UTF-8 and has Headline
 * cut the whole to its limit.
 */
#include "checkjudge/verdict.h"

#include <algorithm>

#include "chkio/cp866.h"

namespace checkjudge {
namespace {

// These are encoded in code page 866 at compile time, because report lines are compared with them
// byte for byte and converted only for display.
constexpr auto kSegcheckPassed = chkio::Cp866(u8"Тест прошел");
constexpr auto kSegcheckFailed = chkio::Cp866(u8"НЕ прошел");
constexpr auto kGiveTestNumber = chkio::Cp866(u8"Задайте номер теста!");
constexpr auto kParameterError = chkio::Cp866(u8"Ошибка в параметре!");
constexpr auto kWrongSegmentCount = chkio::Cp866(u8"число отрезков не совпало");
constexpr auto kWrongSegment = chkio::Cp866(u8"неправильный отрезок N ");
constexpr auto kIntersects = chkio::Cp866(u8"отрезок N ");
constexpr auto kCodecheckPassed = chkio::Cp866(u8"Совпадений не обнаружено!");
constexpr auto kCodecheckFailed = chkio::Cp866(u8"Тест не пройден.");
constexpr auto kCountDiffers = chkio::Cp866(u8"Число строк файла отлично");
constexpr auto kNotIncreasing = chkio::Cp866(u8"Условие монотонности нарушено!");
constexpr auto kNotOptimal = chkio::Cp866(u8"Условие оптимальности нарушено!");
constexpr auto kFound = chkio::Cp866(u8"Обнаружено ");
constexpr std::string_view kErrorMark = " --- ERROR --- ";
constexpr std::string_view kRuntimeError = "Runtime error ";

// The longest part of a line that the facts keep: more than any line of
// the checkers' own and any headline can show.
constexpr size_t kKeptLine = 160;

// A longer line is kept up to its last whole word, so that what a
// headline shows of it never ends inside a word.
void Keep(std::string* into, std::string_view line) {
  // One byte past the limit is searched as well, so a word that ends exactly at byte 160 stays
  // whole. This is also why Take needs 161 bytes of a line: with 160 a cut line would look
  // complete. A long line without a space in that range is kept as empty.
  if (line.size() > kKeptLine) {
    line = line.substr(0, kKeptLine + 1);
    size_t space = line.rfind(' ');
    line = line.substr(0, space == std::string_view::npos ? 0 : space);
  }
  into->assign(line);
}

// "1 line", "2 lines".
std::string Counted(std::string_view figure, const char* noun) {
  return std::string(figure) + " " + noun + (figure == "1" ? "" : "s");
}

bool Contains(std::string_view line, std::string_view part) {
  return line.find(part) != std::string_view::npos;
}

// substr shortens the count to what the line has, so a line shorter than `start` compares unequal.
bool StartsWith(std::string_view line, std::string_view start) {
  return line.substr(0, start.size()) == start;
}

// The words of `text` split at spaces.
std::string_view Word(std::string_view text, int index) {
  // Indexes count from 0 and runs of spaces count as one gap: in "3 9" word 1 is "9". Past the
  // last word the result is empty, which callers use to tell one number from two.
  size_t at = 0;
  for (int i = 0;; ++i) {
    while (at < text.size() && text[at] == ' ') ++at;
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    if (i == index) return text.substr(at, end - at);
    if (end == text.size()) return {};
    at = end;
  }
}

// The headline: the verdict word, what failed in English with its figures,
// then as many words of the deciding report line as fit.
Judgement Make(Verdict verdict, const std::string& english, std::string_view line = {}) {
  // Both parts go through Printable, since `english` may be an Outcome's trouble text with raw
  // bytes of a path in it. The report line is converted to UTF-8 first.
  std::string text = std::string(VerdictName(verdict)) + ": " + Printable(english);
  if (!line.empty()) text += ": " + Printable(Cp866ToUtf8(line));
  return {verdict, Headline(std::move(text))};
}

Judgement JudgeSegcheck(const ReportFacts& report) {
  // This comes before the search for a verdict, so that a refused test number is named instead of
  // being reported as a missing verdict.
  if (!report.argument_message().empty()) {
    return Make(Verdict::kJudgeError, "segcheck refused its test number",
                report.argument_message());
  }
  const std::string& last = report.last_line();
  // A pass must be the whole last line, while a failure need only be contained in it, as other
  // text stands before those words. A last line with neither, or an empty report, is the judge's
  // error and not a wrong answer.
  if (last == kSegcheckPassed.view()) {
    return Make(Verdict::kAccepted, "the segments are listed, chosen once and apart", last);
  }
  if (!Contains(last, kSegcheckFailed)) {
    return Make(Verdict::kJudgeError, "the checker's report has no verdict");
  }
  // The deciding line: the first problem found, else the verdict.
  if (report.lines() <= 2) return Make(Verdict::kWrongAnswer, "the answer failed", last);
  const std::string& first = report.second_line();
  // The header line and the verdict line are not problems: a report of 4 lines gives "2 problem
  // lines, the first: ".
  std::string count = std::to_string(report.lines() - 2);
  std::string problems = Counted(count, "problem line") + (count == "1" ? ": " : ", the first: ");
  std::string english;
  if (first == kWrongSegmentCount.view()) {
    english = "the answer holds the wrong number of segments";
  } else if (StartsWith(first, kWrongSegment)) {
    english = problems + "answer line " +
              std::string(Word(std::string_view(first).substr(kWrongSegment.size), 0)) +
              " is no listed segment or one chosen twice";
  } else if (StartsWith(first, kIntersects)) {
    english = problems + "the segment at place " +
              std::string(Word(std::string_view(first).substr(kIntersects.size), 0)) +
              " by left end meets the one before it";
  } else {
    english = "the answer failed";
  }
  return Make(Verdict::kWrongAnswer, english, first);
}

Judgement JudgeCodecheck(const ReportFacts& report) {
  // Take keeps a line here only if it equals the pass text or contains the failure text, so
  // whatever is not a pass below is a wrong answer.
  const std::string& line = report.codecheck_verdict();
  if (line.empty()) return Make(Verdict::kJudgeError, "the checker's report has no verdict");
  if (line == kCodecheckPassed.view()) {
    return Make(Verdict::kAccepted, "no two numbers differ in one digit", line);
  }
  std::string english = "the answer failed";
  if (StartsWith(line, kCountDiffers)) {
    english = "the number of lines is not the one the input asks for";
  } else if (StartsWith(line, kNotIncreasing)) {
    english = "the numbers do not increase strictly";
  } else if (StartsWith(line, kNotOptimal)) {
    // The figures stand on the line after the verdict: "3 9" reads "has 3 characters, N - 1 is 9".
    std::string_view figures = report.after_verdict();
    english = "the largest number has " + Counted(Word(figures, 0), "character") + ", N - 1 is " +
              std::string(Word(figures, 1));
  } else if (StartsWith(line, kFound)) {
    // The numbers after the mark; a line kept to its last whole word may
    // hold no more than the mark, or less.
    std::string_view error = std::string_view(report.first_error());
    error.remove_prefix(std::min(error.size(), kErrorMark.size()));
    std::string numbers = std::string(Word(error, 0));
    // An error line may name one number or two: "00 01" becomes "00 and 01", while "-5" stays as
    // it is.
    if (!Word(error, 1).empty()) numbers += " and " + std::string(Word(error, 1));
    std::string_view count = Word(std::string_view(line).substr(kFound.size), 0);
    english = Counted(count, "error line") + " (numbers one digit apart)";
    if (!numbers.empty())
      english += std::string(", ") + (count == "1" ? "" : "the first ") + numbers;
  }
  return Make(Verdict::kWrongAnswer, english, line);
}

}  // namespace

void ReportFacts::Take(std::string_view line) {
  ++lines_;
  if (lines_ == 2) Keep(&second_, line);
  Keep(&last_, line);
  // This check must stay ahead of the verdict check below; otherwise the verdict line would be
  // taken as the line after itself.
  if (verdict_seen_ && !after_taken_) {
    Keep(&after_verdict_, line);
    after_taken_ = true;
  }
  if (!verdict_seen_ && (line == kCodecheckPassed.view() || Contains(line, kCodecheckFailed))) {
    Keep(&verdict_, line);
    verdict_seen_ = true;
  }
  // An empty string can stand for "none yet" because the mark has spaces in it: even a cut line
  // keeps " --- ERROR ---", so a later error line never replaces the first.
  if (first_error_.empty() && StartsWith(line, kErrorMark)) Keep(&first_error_, line);
  if (argument_message_.empty() &&
      (line == kGiveTestNumber.view() || line == kParameterError.view())) {
    Keep(&argument_message_, line);
  }
  // With no test for an earlier one, the last such line wins.
  if (StartsWith(line, kRuntimeError)) Keep(&runtime_error_, line);
}

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kAccepted:
      return "accepted";
    case Verdict::kWrongAnswer:
      return "wrong answer";
    case Verdict::kPresentationError:
      return "presentation error";
    case Verdict::kJudgeError:
      return "judge error";
  }
  // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
  // about an enumerator left out.
  return "judge error";
}

std::string Headline(std::string line, size_t limit) {
  if (line.size() <= limit) return line;
  // The words that fit, after the verdict's own "name: "; what ends them
  // as punctuation goes with the words cut off.
  size_t verdict_end = line.find(": ");
  // The search includes the byte at `limit` itself, so a word that ends exactly at the limit is
  // kept. Cutting at a space cannot split a UTF-8 character.
  size_t space = line.rfind(' ', limit);
  // When the last space is the one after the verdict's colon, a cut there would leave the verdict
  // alone, so FitLine cuts inside the word instead.
  if (space == std::string::npos || verdict_end == std::string::npos || space <= verdict_end + 1) {
    return FitLine(line, limit);
  }
  line.resize(space);
  while (!line.empty() && std::string_view(":,;( ").find(line.back()) != std::string_view::npos) {
    line.pop_back();
  }
  return line;
}

Judgement Judge(const Outcome& outcome) {
  // The order of these tests decides who is blamed. Trouble and a missing output come before
  // `ran`, since they can occur with no finished run at all.
  if (!outcome.trouble.empty()) return Make(Verdict::kJudgeError, outcome.trouble);
  if (outcome.output_missing) {
    return Make(Verdict::kPresentationError, "the contestant's output is missing");
  }
  // This must precede the test for exit code 106: that code alone does not tell which file held
  // the malformed number, and the contestant would be blamed for a bad task input.
  if (outcome.input_malformed) {
    return Make(Verdict::kJudgeError, "the task input holds a malformed number");
  }
  if (!outcome.ran) return Make(Verdict::kJudgeError, "the checker did not end by itself");
  if (outcome.exit_code == 106) {
    return Make(Verdict::kPresentationError, "the contestant's output holds a malformed number");
  }
  if (outcome.exit_code != 0) {
    // For segcheck the runtime error is among the report's lines; for codecheck the report is
    // res.txt, so the error is looked for in its standard output.
    std::string_view printed = outcome.segcheck ? outcome.report.runtime_error() : outcome.message;
    size_t at = printed.find(kRuntimeError);
    // The message is a line of its own.
    std::string detail = "exit code " + std::to_string(outcome.exit_code);
    if (at != std::string_view::npos) {
      std::string_view message = printed.substr(at);
      // Without a '\r' find gives npos and substr keeps the rest, as for segcheck's line, which is
      // stored without its end.
      detail = Cp866ToUtf8(message.substr(0, message.find('\r')));
    }
    return Make(Verdict::kJudgeError, "the checker failed: " + detail);
  }
  return outcome.segcheck ? JudgeSegcheck(outcome.report) : JudgeCodecheck(outcome.report);
}

}  // namespace checkjudge
