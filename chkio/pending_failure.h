// The program-wide pending failure: every read and write of the library
// stores its failure here and then does nothing while one is pending, until
// the program's check after the statement (failure.h) ends the run with it.
// And the interrupt's check at every block the library moves.
#pragma once

#include "chkio/platform.h"

namespace chkio {

/// The pending failure code of the whole program; 0 when none is pending.
/// Reads and writes do nothing while it is set.
inline FailureCode PendingFailure = 0;

/// Stores `code` as the pending failure unless one is pending already, so the
/// first failure of a statement is the one reported.
inline void StoreFailure(FailureCode code) {
  if (PendingFailure == 0) PendingFailure = code;
}

/// Ends the program as the interrupt request does (exit code 255, the report
/// so far delivered) when one has arrived; otherwise returns. The readers and
/// writers call it at every block they move, so a statement that moves a
/// great many bytes still answers an interrupt at once. It is defined with
/// the program's other ends (failure.cc), which deliver the report.
void CheckInterrupt();

}  // namespace chkio
