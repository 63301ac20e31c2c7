// The program-wide pending failure, the check after each group of file
// operations, and the two ways a checker ends.
#pragma once

#include <cstdint>
#include <string>

#include "chkio/platform.h"

namespace chkio {

/// Where a call stands in the source, taken where the call is written.
struct CallSite {
  const char* file;
  unsigned line;

  static constexpr CallSite Here(const char* file = __builtin_FILE(),
                                 unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

/// The pending failure code of the whole program; 0 when none is pending.
/// Reads and writes do nothing while it is set.
extern FailureCode PendingFailure;

/// Puts the library in its start state: no failure pending, the report open
/// on standard output. A program calls it first.
void StartProgram();

/// Stores `code` as the pending failure unless one is pending already, so the
/// first failure of a statement is the one reported.
void StoreFailure(FailureCode code);

/// Ends the program for IoCheck: as an interrupt when one was requested,
/// otherwise through RunErrorStop with the pending failure.
[[noreturn]] void StopAtIoCheck(CallSite where);

/// Ends the program as the interrupt request does (exit code 255, the report
/// so far delivered) when one has arrived; otherwise returns. The readers and
/// writers call it at every block they move, so a statement that moves a
/// great many bytes still answers an interrupt at once.
void CheckInterrupt();

/// Ends the program through RunErrorStop when a failure is pending, or as an
/// interrupt when one was requested; otherwise returns.
inline void IoCheck(CallSite where = CallSite::Here()) {
  if (PendingFailure != 0 || InterruptRequested()) StopAtIoCheck(where);
}

/// Sets the one action that runs at every end of the program, after the
/// report is delivered and before the process ends (nullptr: none). The
/// work file uses it to remove its temporary name.
void AtProgramEnd(void (*action)());

/// Sets the one check that runs first at every end of the program, once
/// (nullptr: none). It waits for work that goes on beside the program and,
/// when `may_report` is set and that work failed at a point the program
/// has passed, ends the program with that failure itself, as RunErrorStop
/// does; an interrupt request's end does not report it.
void BeforeProgramEnd(void (*check)(bool may_report));

/// Ends the program at once: delivers the report, writes
/// "Runtime error CCC at LLLL:LLLL." to standard output and exits with `code`.
[[noreturn]] void RunErrorStop(FailureCode code, CallSite where);

/// Ends the program normally with `exit_code` after delivering the report.
/// If that delivery fails, the run ends as RunErrorStop with the failure's
/// code instead, so a cut report never comes with a normal exit code.
[[noreturn]] void EndProgram(
    int exit_code, CallSite where = CallSite::Here());

/// The location text of a call site: a number for the source file and the
/// line, as two groups of four upper-case hexadecimal digits.
std::string LocationText(CallSite where);

}  // namespace chkio
