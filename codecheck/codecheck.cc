// The codecheck program: the checks in their order, from the report's
// creation to the verdict.
#include "codecheck/codecheck.h"

#include "chkio/cp866.h"
#include "chkio/digits.h"
#include "chkio/failure.h"
#include "chkio/number_text.h"
#include "chkio/report_writer.h"
#include "codecheck/answer_lines.h"
#include "codecheck/error_lines.h"
#include "codecheck/padded_text.h"
#include "codecheck/run_state.h"
#include "codecheck/search.h"
#include "codecheck/sites.h"
#include "codecheck/time_now.h"
#include "codecheck/watch.h"
#include "codecheck/work_file.h"

namespace codecheck {
namespace {

using chkio::Cp866;
using chkio::EndLine;
using chkio::IoCheck;
using chkio::WriteInteger;
using chkio::WriteText;

constexpr auto kCountDiffers = Cp866(u8"Число строк файла отлично от требуемого! Тест не пройден.");
constexpr auto kCountMatches = Cp866(u8"Число строк файла совпадает с требуемым.");
constexpr auto kNotIncreasing = Cp866(u8"Условие монотонности нарушено! Тест не пройден.");
constexpr auto kIncreasing = Cp866(u8"Условие монотонности не нарушено.");
constexpr auto kNotOptimal = Cp866(u8"Условие оптимальности нарушено! Тест не пройден.");
constexpr auto kFound = Cp866(u8"Обнаружено ");
constexpr auto kErrors = Cp866(u8" ошибок! Тест не пройден.");
constexpr auto kNoCoincidences = Cp866(u8"Совпадений не обнаружено!");

// The helpers check at the site they are given, so each statement keeps a
// location of its own in the runtime-error message.
int32_t ReadLine(chkio::TextReader& reader, Site site) {
  int32_t value = reader.ReadNumber();
  reader.SkipLine();
  IoCheck(At(site));
  return value;
}

void WriteLine(std::string_view text, Site site) {
  WriteText(text);
  EndLine();
  IoCheck(At(site));
}

}  // namespace

void RunCodecheck() {
  static chkio::TextReader Reader;  // its block is too large for the stack
  ResetRun(Reader);
  // The run's state, as the checks use it; what the modules keep of it
  // (the report, the reader, the work file, the watch, the error count)
  // is in its start state now (run_state.h).
  int32_t RequiredCount = 0;
  int32_t LineCount = 0;
  uint8_t PadLength = 0;
  DigitString NumberText;  // one buffer for the whole run: see AssignDecimal
  int32_t StartTime = 0;

  chkio::CreateReport("res.txt");
  IoCheck(At(Site::kCreateReport));
  StartTime = TimeNow();

  Reader.Open("input.txt");
  IoCheck(At(Site::kOpenInput));
  RequiredCount = ReadLine(Reader, Site::kRequiredCount);
  Reader.Close();
  IoCheck(At(Site::kCloseInput));

  // The count check, and with it the increase check and the work file:
  // once the count has matched, both read the same lines again with the same
  // operations, so all three are answered from this one reading: whether
  // each number is greater than the one before it, the last number (0 when
  // there is no line), and the records. These are made at the one length the
  // length check lets pass, one character more than N - 1, under a temporary
  // name that becomes "output2.txt" only when the first three checks have
  // passed. The text buffer starts as NumberText stands when the records are
  // made (the texts of the last number and of N - 1 after it are no longer
  // than that length, so every byte after it is still 0).
  char last_but_one[11];
  size_t record_length =
      chkio::IntegerText(chkio::WrappingAdd(RequiredCount, -1), last_but_one) + 1;
  bool recording = RequiredCount > 0 && record_length <= sizeof NumberText.text;
  DigitString Record;
  PrepareSearch();
  StartWatch(recording ? static_cast<int>(record_length) : 0);
  Reader.Open("output.txt");
  IoCheck(At(Site::kOpenAnswer));
  const FirstReading answer = ReadAnswer(Reader, RequiredCount, record_length, recording, Record);
  LineCount = answer.line_count;
  if (LineCount != RequiredCount) {
    WriteLine(kCountDiffers, Site::kCountDiffersLine);
    chkio::EndProgram(0, At(Site::kCountDiffersEnd));
  }
  WriteLine(kCountMatches, Site::kCountMatchesLine);

  // The increase check.
  if (!answer.increasing) {
    WriteLine(kNotIncreasing, Site::kNotIncreasingLine);
    chkio::EndProgram(0, At(Site::kNotIncreasingEnd));
  }
  WriteLine(kIncreasing, Site::kIncreasingLine);

  // The length check: the largest number has one character more than N - 1.
  AssignDecimal(NumberText, answer.last);
  PadLength = NumberText.length;
  AssignDecimal(NumberText, chkio::WrappingAdd(RequiredCount, -1));
  if (PadLength != NumberText.length + 1) {
    WriteLine(kNotOptimal, Site::kNotOptimalLine);
    WriteInteger(PadLength);
    chkio::WriteChar(' ');
    WriteText(NumberText.view());
    EndLine();
    IoCheck(At(Site::kLengthsLine));
    chkio::EndProgram(0, At(Site::kNotOptimalEnd));
  }

  // The work file, made by the reading, takes its name; or is made now
  // (answer_lines.h).
  int32_t negative_count = answer.negatives;
  FinishWorkFile(Reader, answer, RequiredCount, record_length, Record, &negative_count);
  IoCheck(At(Site::kFinishWorkFile));

  // The single-digit check: the watch's meetings, when it saw every record;
  // otherwise (negative numbers, records too long to watch, too many
  // meetings to keep) the search through the work file. ErrorCount is 0
  // from the start (ResetRun).
  if (negative_count == 0) WatchLeftOutDepths(RequiredCount);
  if (negative_count == 0 && WatchSawAll()) {
    ReportWatchedMeetings(RequiredCount);
  } else {
    SearchWorkFile(RequiredCount, negative_count);
  }
  CloseWorkFile();
  IoCheck(At(Site::kCloseWorkFile));

  if (ErrorCount > 0) {
    WriteText(kFound);
    WriteInteger(ErrorCount);
    WriteText(kErrors);
    EndLine();
    IoCheck(At(Site::kErrorCountLine));
    chkio::EndProgram(0, At(Site::kErrorsEnd));
  }
  WriteLine(kNoCoincidences, Site::kNoCoincidencesLine);
  int32_t elapsed = ElapsedHundredths(StartTime, TimeNow());
  chkio::WriteReal(static_cast<long double>(elapsed) / 100.0L, 0, 2);
  EndLine();
  IoCheck(At(Site::kTimeLine));
  chkio::EndProgram(0, At(Site::kPassedEnd));
}

}  // namespace codecheck
