// The search for two answer numbers that differ in exactly one digit
// position, over the records of the work file.
#pragma once

#include <cstdint>

namespace codecheck {

/// Writes one error line for each pair of records from `first` to `last`
/// that differ only at a character position after the first `depth`, and
/// adds 1 to ErrorCount (error_lines.h) for each. The records must be digit texts of one
/// length, ascending, sharing their first `depth` characters.
void CheckRange(int32_t first, int32_t last, uint8_t depth);

/// Clears what a search before wrote of the buffers and starts the table's
/// epochs anew; the driver calls it first.
void PrepareSearch();

/// Ends the watch of the reading and watches the depths it left out from
/// the `count` records of the work file (records of nine and ten
/// characters); WatchSawAll then tells whether its meetings are every
/// coincidence.
void WatchLeftOutDepths(int32_t count);

/// The error lines of a search whose coincidences the watch kept
/// (WatchLeftOutDepths): the same lines, in the same order, as
/// SearchWorkFile over the `count` records of the work file, each pair's
/// digits found by looking the records up in the work file.
void ReportWatchedMeetings(int32_t count);

/// The whole search over the N records of the work file, of which the first
/// `negative_count` hold a minus sign: with two records or more, each of
/// those gets an error line of its own, and CheckRange runs over the rest.
void SearchWorkFile(int32_t count, int32_t negative_count);

}  // namespace codecheck
