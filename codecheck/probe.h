// The part of the search that runs while the answer is read. Records of one
// length come in ascending order, so the records that share their first d
// characters (a group at depth d) come one after another: a bitmap a depth,
// indexed by the characters after position d + 1 and cleared when the
// group ends, tells at once whether a record has the same characters there
// as an earlier record of its group, that is, whether the two differ at
// position d + 1 alone. Each such meeting is kept as an event, and when the
// watch saw every record and kept every event, the events alone give the
// search's error lines (probe_report.cc).
//
// Records of nine characters would need 10^8 bits at depth 0; the watch
// leaves that depth out, and it is watched afterwards from the work file,
// one slice of 10^7 texts at a time (WatchFirstDepth, file_search.cc).
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecheck/digit_string.h"

namespace codecheck {

/// The longest records the watch takes: their bitmaps fit in 1.4 MB.
inline constexpr int kLongestProbed = 9;

/// Records at least this long have depth 0 watched from the work file.
inline constexpr int kFirstDepthFromFile = 9;

/// The texts after position 1 of one slice of that watch.
inline constexpr uint64_t kSliceTexts = 10000000;

/// The most meetings the watch keeps; one more ends it as incomplete.
inline constexpr int kMostProbeEvents = 13107;

/// Starts watching records of `length` characters; a length of 0 or above
/// kLongestProbed is not watched.
void StartProbe(int length);

/// Takes the next record. A record that is not a digit text of the length,
/// or not above the one before, ends the watch as incomplete.
void ProbeRecord(const DigitString& record);

/// Takes the next `count` records, each of the watched length and all
/// digits, in ascending order, above the last record taken: the values in
/// `keys`, and their first eight characters as little-endian words in
/// `texts` (the bytes behind a shorter record's characters may be anything).
/// The same as ProbeRecord on each of them.
void ProbeDigitRecords(const uint64_t* keys, const uint64_t* texts, size_t count);

/// Whether the watch left depth 0 out, to be watched from the work file.
bool ProbeLeavesFirstDepth();

/// Starts a slice of the depth-0 watch, with no text seen.
void StartFirstDepthSlice();

/// Takes the key of a record of the slice's bucket whose keys begin at
/// `base`; a key outside the slice ends the watch as incomplete.
void ProbeFirstDepthRecord(uint64_t key, uint64_t base);

/// Whether the watch took every record and kept every event.
bool ProbeComplete();

/// One meeting: the depth and the later record's key.
struct ProbeEvent {
  int depth;
  uint64_t key;
};

/// The events kept, in the order they were met.
int ProbeEventCount();
ProbeEvent ProbeEventAt(int index);

/// The record length watched.
int ProbeLength();

}  // namespace codecheck
