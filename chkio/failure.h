// The places a runtime-error message names, the check after each group of
// file operations, and the ways a checker starts and ends, which deliver
// the report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "chkio/pending_failure.h"
#include "chkio/platform.h"

namespace chkio {

/// The place a runtime-error message names, printed "XXXX:LLLL": a number
/// for a part of the checker and one for a step in it. Every checking
/// statement names its site, and each checker's one table of sites gives
/// each site its location (segcheck/sites.h, codecheck/sites.h), so where a
/// statement stands in its source never changes what a failed run prints.
struct Location {
  uint16_t part;
  uint16_t step;
};

/// One line of a checker's table of sites: a site (an enumerator of the
/// checker's own `Site`) and its location.
template <typename Site>
struct SiteLocation {
  Site site;
  Location location;
};

/// Whether a table of sites holds every site of `Site` (its enumerators
/// from 0 to `kSiteCount`) once, in their order, so that a site's value is
/// the index of its line.
template <typename Site, size_t N>
constexpr bool ListsEverySiteInOrder(const SiteLocation<Site> (&table)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (static_cast<size_t>(table[i].site) != i) return false;
  }
  return N == static_cast<size_t>(Site::kSiteCount);
}

/// Puts the library in its start state: no failure pending, the report open
/// on standard output. A program calls it first.
void StartProgram();

/// Ends the program for IoCheck: as an interrupt when one was requested,
/// otherwise through RunErrorStop with the pending failure.
[[noreturn]] void StopAtIoCheck(Location where);

/// Ends the program through RunErrorStop when a failure is pending, or as an
/// interrupt when one was requested; otherwise returns.
inline void IoCheck(Location where) {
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
/// "Runtime error CCC at XXXX:LLLL." to standard output and exits with `code`.
[[noreturn]] void RunErrorStop(FailureCode code, Location where);

/// Ends the program normally with `exit_code` after delivering the report.
/// If that delivery fails, the run ends as RunErrorStop with the failure's
/// code instead, so a cut report never comes with a normal exit code.
[[noreturn]] void EndProgram(int exit_code, Location where);

/// The text of a location: its two numbers as two groups of four
/// upper-case hexadecimal digits, "XXXX:LLLL".
std::string LocationText(Location where);

}  // namespace chkio
