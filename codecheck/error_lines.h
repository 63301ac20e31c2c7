// The error lines of the search, and their count: every line of the report
// that shows a coincidence or a record with a minus sign.
#pragma once

#include <cstdint>

namespace codecheck {

/// The error lines written so far in the run; ResetRun sets it to 0.
extern int32_t ErrorCount;

/// The error line of two records of `length` characters that differ in one
/// position, from their keys, and one more in ErrorCount.
void ReportPair(int length, uint64_t earlier, uint64_t later);

/// The error line of each of the first `count` records (those with a minus
/// sign), read back from the work file, and one more in ErrorCount for each.
void ReportNegativeRecords(int32_t count);

}  // namespace codecheck
