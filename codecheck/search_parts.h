// What the pieces of the search share: the record length and the buffers of
// one search, and the ways it holds records. How they fit together is told
// at the top of search.cc.
#pragma once

#include <cstdint>

#include "codecheck/digit_string.h"

namespace codecheck {

/// The most records held in memory at once.
inline constexpr int32_t kWindowRecords = 1 << 17;

/// The texts the table of equal texts can index.
inline constexpr uint64_t kTableEntries = 1 << 17;

/// Records read from the work file in one go.
inline constexpr int32_t kStagingRecords = 4096;

/// Every buffer of a search: their size is fixed; a search touches the parts
/// it uses, so small answers take little memory.
struct SearchBuffers {
  uint64_t window[kWindowRecords] = {};  // keys of records in memory
  DigitString staging[kStagingRecords];
  // Which digits have been seen with each text of the current group: the
  // group's epoch in the high bits, the digits as bits 0 to 9. An entry of
  // an older epoch counts as empty, so the table never needs clearing.
  uint32_t table[kTableEntries] = {};
  uint32_t epoch = 0;
  uint32_t equal_texts[kWindowRecords] = {};  // texts met in two buckets or more
  bool used = false;  // whether a search may have written them since they were cleared
};

/// What every piece of one search is given.
struct SearchRun {
  int length;  // the characters of every record, 1 to 10
  SearchBuffers& buffers;
};

/// Consecutive records whose keys are in memory, ascending.
struct Span {
  const uint64_t* keys = nullptr;
  int32_t count = 0;
};

/// Records from `first` to `last` of the work file, both included.
struct Range {
  int32_t first = 0;
  int32_t last = -1;
  int32_t size() const { return last - first + 1; }
};

/// The buckets of one range, or the part of them whose texts begin with the
/// same digits. The key of a record of bucket b is base + b * unit + its
/// text, and the texts are below `size`.
struct Group {
  uint64_t base = 0;
  uint64_t unit = 1;
  uint64_t size = 1;
  uint64_t BucketBase(int bucket) const { return base + bucket * unit; }
};

// memory_search.cc

/// Searches records in memory that share their first `depth` characters,
/// which make up the key `prefix`.
void SearchSpan(const SearchRun& run, const Span& span, int depth, uint64_t prefix);

/// Reports the equal texts among the buckets of a group held in memory.
void CompareSpans(const SearchRun& run, const Span (&buckets)[10], const Group& group);

// file_search.cc

/// A record's key: its L digits as a number.
uint64_t KeyOf(const DigitString& record, int length);

/// The same search over a range of the work file.
void SearchRange(const SearchRun& run, const Range& range, int depth, uint64_t prefix);

/// Marks in `found` which of the ascending `keys` are keys of the `count`
/// ascending records of the work file.
void FindRecords(int length, const uint64_t* keys, int32_t key_count, int32_t count,
                 uint32_t* found);

/// Watches the depths the watch of the reading left out (the first one of
/// records of nine characters, the first two of ten) from the `count`
/// records of the work file. The records that share their first L - 7
/// characters lie together in a run; for a depth d, a group's records
/// (their first d characters) whose character d is b and whose next ones
/// are p make one run, and slice p of the group takes its ten runs, one a
/// bucket b, in bucket order, so that the last 7 characters of each
/// bucket's records meet those of the buckets before it.
void WatchFirstDepth(const SearchRun& run, int32_t count);

/// The first read of the work file that WatchFirstDepth makes, alone (see
/// SettleWorkFile).
void ReadFirstRunBound(const SearchRun& run, int32_t count);

// watch_report.cc

/// The error lines of the watch's meetings, in the order of the search; the
/// work file holds `count` records.
void ReportMeetingsOf(const SearchRun& run, int32_t count);

}  // namespace codecheck
