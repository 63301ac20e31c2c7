// The part of the search that runs while the answer is read. Records of one
// length come in ascending order, so the records that share their first d
// characters (a group at depth d) come one after another. Two records of a
// group that differ at position d + 1 alone are a meeting at depth d (a
// coincidence, as the report calls it); each is kept as the depth and the
// later record's key, and when the watch saw every record and kept every
// meeting, the meetings alone give the search's error lines
// (watch_report.cc).
//
// The watch keeps the records as bits, a slice of at most 10^6 keys at a
// time, and finds a slice's meetings when the records leave it, 64 keys at
// a time (watch.cc). Records of nine characters would need 10^8 bits for
// depth 0, and of ten 10^9 for depth 0 and 10^8 for depth 1: the watch
// keeps those in a scratch file where the platform gives one; otherwise,
// or when the scratch file fails, it leaves those depths out, and they are
// watched afterwards from the work file, one slice of 10^7 texts at a time
// (WatchFirstDepth, file_search.cc).
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecheck/digit_string.h"

namespace codecheck {

/// The longest records the watch takes.
inline constexpr int kLongestWatched = 10;

/// The texts after position 1 of one slice of that watch.
inline constexpr uint64_t kSliceTexts = 10000000;

/// The most meetings the watch keeps; one more ends it as incomplete.
inline constexpr int kMostMeetings = 13107;

/// Starts watching records of `length` characters; a length of 0 or above
/// kLongestWatched is not watched.
void StartWatch(int length);

/// Opens a scratch file (Platform::OpenScratch, beside the work file) for
/// the watch just started, when it would leave depths out and the platform
/// gives one; the watch closes it when it no longer needs it.
void OpenWatchScratch();

/// Closes the scratch file, when one is open, to give its room to the work
/// file on a full disk: the depths it held go back to the watch from the
/// work file, as when the scratch file fails. True when a scratch file was
/// opened and this is its first give-way, so that the write may be tried
/// once more. Runs on the thread that watches, or while that one waits for
/// a block.
bool GiveWayToWorkFile();

/// Takes the next record. A record that is not a digit text of the length,
/// or not above the one before, ends the watch as incomplete.
void WatchRecord(const DigitString& record);

/// Takes the next `count` records, 11 bytes each as the work file holds
/// them, from `records` on: the same as WatchRecord on each of them.
void WatchRecords(const char* records, size_t count);

/// How many depths, from depth 0 on, the watch left out, to be watched
/// from the work file: with no scratch file, one for records of nine
/// characters and two for ten; none when the scratch file held them.
int DepthsFromWorkFile();

/// Starts a slice of the depth-0 watch, with no text seen.
void StartFirstDepthSlice();

/// Takes, for the watch of `depth` from the work file, the `count` records
/// of the slice's bucket whose keys begin at `base`, each record's key as
/// `key_of` gives it; a key outside the slice ends the watch as incomplete.
void WatchFromWorkFile(const DigitString* records, int32_t count, int depth, uint64_t base,
                       uint64_t (*key_of)(const DigitString& record, int length));

/// Ends the watch of the reading: finds the meetings of its last slice (a
/// slice's meetings are found when it ends) and closes the scratch file.
void FinishWatch();

/// Whether the watch took every record and kept every meeting so far.
bool WatchSawAll();

/// One meeting: the depth and the later record's key.
struct Meeting {
  int depth;
  uint64_t key;
};

/// The meetings kept, in the order they were met.
int MeetingCount();
Meeting MeetingAt(int index);

/// The record length watched.
int WatchLength();

}  // namespace codecheck
