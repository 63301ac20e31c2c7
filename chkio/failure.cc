#include "chkio/failure.h"

#include <string_view>

#include "chkio/report_writer.h"

namespace chkio {

FailureCode PendingFailure = 0;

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

void StoreFailure(FailureCode code) {
  if (PendingFailure == 0) PendingFailure = code;
}

namespace {

// A 16-bit number for a source file: FNV-1a over its base name, folded.
uint16_t FileNumber(const char* path) {
  std::string_view name(path);
  size_t slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<uint16_t>(hash ^ (hash >> 16));
}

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

std::string LocationText(CallSite where) {
  std::string text;
  AppendHex4(&text, FileNumber(where.file));
  text.push_back(':');
  AppendHex4(&text, where.line & 0xFFFF);
  return text;
}

void CheckInterrupt() {
  if (InterruptRequested()) EndOnInterrupt();
}

void StopAtIoCheck(CallSite where) {
  if (InterruptRequested()) EndOnInterrupt();
  RunErrorStop(PendingFailure, where);
}

void RunErrorStop(FailureCode code, CallSite where) {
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

void EndProgram(int exit_code, CallSite where) {
  CheckBeforeEnd(true);
  FailureCode code = CloseReport();
  if (code != 0 && exit_code == 0) RunErrorStop(code, where);
  Exit(exit_code);
}

}  // namespace chkio
