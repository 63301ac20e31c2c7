#include "codecheck/codecheck.h"

#include "chkio/cp866.h"
#include "chkio/digits.h"
#include "chkio/failure.h"
#include "chkio/report_writer.h"
#include "chkio/text_reader.h"
#include "codecheck/digit_string.h"
#include "codecheck/padded_text.h"
#include "codecheck/search.h"
#include "codecheck/time_now.h"
#include "codecheck/work_file.h"

namespace codecheck {
namespace {

using chkio::Cp866;
using chkio::EndLine;
using chkio::IoCheck;
using chkio::WriteInteger;
using chkio::WriteText;

constexpr auto kCountDiffers =
    Cp866(u8"Число строк файла отлично от требуемого! Тест не пройден.");
constexpr auto kCountMatches = Cp866(u8"Число строк файла совпадает с требуемым.");
constexpr auto kNotIncreasing =
    Cp866(u8"Условие монотонности нарушено! Тест не пройден.");
constexpr auto kIncreasing = Cp866(u8"Условие монотонности не нарушено.");
constexpr auto kNotOptimal =
    Cp866(u8"Условие оптимальности нарушено! Тест не пройден.");
constexpr auto kFound = Cp866(u8"Обнаружено ");
constexpr auto kErrors = Cp866(u8" ошибок! Тест не пройден.");
constexpr auto kNoCoincidences = Cp866(u8"Совпадений не обнаружено!");

// The helpers check where they are called, so each statement keeps a
// location of its own in the runtime-error message.
int32_t ReadLine(chkio::TextReader& reader,
                 chkio::CallSite where = chkio::CallSite::Here()) {
  int32_t value = reader.ReadNumber();
  reader.SkipLine();
  IoCheck(where);
  return value;
}

void WriteLine(std::string_view text,
               chkio::CallSite where = chkio::CallSite::Here()) {
  WriteText(text);
  EndLine();
  IoCheck(where);
}

}  // namespace

void RunCodecheck() {
  chkio::StartProgram();
  ResetWorkFile();
  // The run's state, as the checks use it.
  int32_t RequiredCount = 0;
  int32_t LineCount = 0;
  uint8_t PadLength = 0;
  DigitString NumberText;  // one buffer for the whole run: see AssignDecimal
  int32_t StartTime = 0;
  static chkio::TextReader Reader;  // its block is too large for the stack
  Reader.Reset();

  chkio::CreateReport("res.txt");
  IoCheck();
  StartTime = TimeNow();

  Reader.Open("input.txt");
  IoCheck();
  RequiredCount = ReadLine(Reader);
  Reader.Close();
  IoCheck();

  // The count check. The increase check reads the same lines again with
  // the same operations once the count has matched, so it is answered from
  // this reading: whether each number is greater than the one before it,
  // and the last number (0 when there is no line).
  Reader.Open("output.txt");
  IoCheck();
  bool increasing = true;
  int32_t previous = 0;
  for (;;) {
    bool at_end = Reader.AtEnd();
    IoCheck();
    if (at_end) break;
    int32_t current = ReadLine(Reader);
    if (LineCount > 0 && previous >= current) increasing = false;
    previous = current;
    LineCount = chkio::WrappingAdd(LineCount, 1);
  }
  if (LineCount != RequiredCount) {
    WriteLine(kCountDiffers);
    chkio::EndProgram(0);
  }
  WriteLine(kCountMatches);

  // The increase check.
  if (!increasing) {
    WriteLine(kNotIncreasing);
    chkio::EndProgram(0);
  }
  WriteLine(kIncreasing);

  // The length check: the largest number has one character more than N - 1.
  AssignDecimal(NumberText, previous);
  PadLength = NumberText.length;
  AssignDecimal(NumberText, chkio::WrappingAdd(RequiredCount, -1));
  if (PadLength != NumberText.length + 1) {
    WriteLine(kNotOptimal);
    WriteInteger(PadLength);
    chkio::WriteChar(' ');
    WriteText(NumberText.view());
    EndLine();
    IoCheck();
    chkio::EndProgram(0);
  }

  // The work file: every number brought to PadLength characters. This opens
  // the reader again, from the first byte.
  Reader.Open("output.txt");
  IoCheck();
  CreateWorkFile("output2.txt");
  IoCheck();
  int32_t negative_count = 0;
  for (int32_t k = 1; k <= RequiredCount; ++k) {
    int32_t value = ReadLine(Reader);
    AssignPadded(NumberText, value, PadLength);
    WriteRecord(NumberText);
    IoCheck();
    if (value < 0) ++negative_count;
  }
  Reader.Close();
  IoCheck();

  // The single-digit check.
  ErrorCount = 0;
  SearchWorkFile(RequiredCount, negative_count);
  CloseWorkFile();
  IoCheck();

  if (ErrorCount > 0) {
    WriteText(kFound);
    WriteInteger(ErrorCount);
    WriteText(kErrors);
    EndLine();
    IoCheck();
    chkio::EndProgram(0);
  }
  WriteLine(kNoCoincidences);
  int32_t elapsed = ElapsedHundredths(StartTime, TimeNow());
  chkio::WriteReal(static_cast<long double>(elapsed) / 100.0L, 0, 2);
  EndLine();
  IoCheck();
  chkio::EndProgram(0);
}

}  // namespace codecheck
