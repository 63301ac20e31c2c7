// The check after each group of file operations, and the ends of a
// checker.
#include "chkio/failure.h"

#include "chkio/report_writer.h"

namespace chkio {

namespace {
void (*g_end_action)() = nullptr;
void (*g_end_check)(bool) = nullptr;

// Runs the end check once.
void CheckBeforeEnd(bool may_report) {
  void (*check)(bool) = g_end_check;
  g_end_check = nullptr;
  if (check != nullptr) check(may_report);
}

// Runs the end action once, then ends the process.
[[noreturn]] void Exit(int exit_code) {
  CheckBeforeEnd(false);
  void (*action)() = g_end_action;
  g_end_action = nullptr;
  if (action != nullptr) action();
  ExitProcess(exit_code);
}
}  // namespace

void StartProgram() {
  PendingFailure = 0;
  g_end_action = nullptr;
  g_end_check = nullptr;
  ResetReport();
}

void AtProgramEnd(void (*action)()) { g_end_action = action; }

void BeforeProgramEnd(void (*check)(bool may_report)) { g_end_check = check; }

namespace {

void AppendHex4(std::string* text, unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) {
    text->push_back(kDigits[(value >> shift) & 0xF]);
  }
}

// The interrupt request ends the program like a normal end with exit code
// 255: the report so far is delivered, and no message is written.
[[noreturn]] void EndOnInterrupt() {
  CloseReport();
  Exit(255);
}

}  // namespace

std::string LocationText(Location where) {
  std::string text;
  AppendHex4(&text, where.part);
  text.push_back(':');
  AppendHex4(&text, where.step);
  return text;
}

void CheckInterrupt() {
  if (InterruptRequested()) EndOnInterrupt();
}

void StopAtIoCheck(Location where) {
  if (InterruptRequested()) EndOnInterrupt();
  RunErrorStop(PendingFailure, where);
}

void RunErrorStop(FailureCode code, Location where) {
  CheckBeforeEnd(true);
  CloseReport();  // the first failure's code stands, whatever this meets
  std::string message = "Runtime error ";
  message.push_back(static_cast<char>('0' + code / 100 % 10));
  message.push_back(static_cast<char>('0' + code / 10 % 10));
  message.push_back(static_cast<char>('0' + code % 10));
  message += " at ";
  message += LocationText(where);
  message += ".\r\n";
  WriteStandardOutputDirect(message.data(), message.size());
  Exit(code);
}

void EndProgram(int exit_code, Location where) {
  CheckBeforeEnd(true);
  FailureCode code = CloseReport();
  if (code != 0 && exit_code == 0) RunErrorStop(code, where);
  Exit(exit_code);
}

}  // namespace chkio
