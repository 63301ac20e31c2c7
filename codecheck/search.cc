// How codecheck finds the answer numbers that differ in exactly one digit.
//
// The records. Once the first three checks have passed, every number of
// the answer is a record of the work file: its decimal text, padded with
// "0" on the left to the length L of N - 1 plus one (padded_text.cc), in
// answer order, so the records of a positive answer ascend. A record with
// a minus sign sorts first and gets an error line of its own. Every other
// record is held as its key, its L digits as a number: the digit at
// character position d + 1 has the place value 10^(L-d-1), and the text
// after it is the key's low part below that place, whose numeric order is
// its text order.
//
// The order of the report. The search is CheckRange: records that share
// their first d characters are split into ten buckets by the character at
// position d + 1; the buckets are searched first, in digit order, and then
// compared: their records are taken in ascending order of the text after
// position d + 1, and a record whose text equals that of the record taken
// just before it is reported with it ("earlier later", the lower digit
// first). Two records that differ at position d + 1 alone share the first d
// characters and everything after, so each coincidence is met exactly once,
// at its depth, and the error lines come in this order: the groups inside
// a group before the group itself, lower digits first; within a group, by
// the text after the position.
//
// Where it is done:
// - While the answer is read (codecheck.cc), the watch (watch.cc) sees
//   each record once and notes every record that meets an earlier one of
//   its group. When it saw them all, watch_report.cc puts those meetings in
//   the order above and looks their records up in the work file.
// - Otherwise (minus signs, records too long to watch, too many
//   coincidences to note) the search goes through the work file
//   (file_search.cc): a range too large for memory is split by binary
//   searches of the file and its comparisons are made part by part; a part
//   that fits in memory is read once and searched there (memory_search.cc).
//   Comparing the buckets of a group is one method throughout: a table
//   indexed by the text marks the buckets each text is in; a group whose
//   texts are too long for the table, or whose records are too many for
//   memory, is compared in ten parts by the first digit of the text, which
//   keeps the texts in ascending order.
// - Every error line is written by error_lines.cc.
//
// The buffers (search_parts.h) and the watch's bitmaps have fixed sizes; a
// run touches only the parts its answer needs, and clears what a run used.
#include "codecheck/search.h"

#include <algorithm>
#include <cstring>

#include "chkio/digits.h"
#include "chkio/failure.h"
#include "codecheck/error_lines.h"
#include "codecheck/search_parts.h"
#include "codecheck/sites.h"
#include "codecheck/watch.h"
#include "codecheck/work_file.h"

namespace codecheck {

namespace {

// The one set of buffers; each search is handed them.
SearchBuffers g_buffers;

}  // namespace

void CheckRange(int32_t first, int32_t last, uint8_t depth) {
  if (first >= last) return;
  DigitString record;
  ReadRecord(first, &record);
  chkio::IoCheck(At(Site::kRangeFirstRecord));
  SearchRun run{std::min<int>(record.length, 10), g_buffers};
  g_buffers.used = true;
  if (depth >= run.length) return;
  // The shared characters, as the high part of a key.
  uint64_t place = chkio::kPowersOfTen[run.length - depth];
  SearchRange(run, Range{first, last}, depth, KeyOf(record, run.length) / place * place);
}

void PrepareSearch() {
  // They start as the program does, all 0, and are cleared only after a
  // search that may have written them.
  SearchBuffers& buffers = g_buffers;
  buffers.epoch = 0;
  if (!buffers.used) return;
  std::memset(buffers.window, 0, sizeof buffers.window);
  std::fill(std::begin(buffers.staging), std::end(buffers.staging), DigitString{});
  std::memset(buffers.table, 0, sizeof buffers.table);
  std::memset(buffers.equal_texts, 0, sizeof buffers.equal_texts);
  buffers.used = false;
}

namespace {

// The first read of the work file after the reading, which writes the
// file's last block, so that a failure of that write is met at the site a
// search of the file meets it at. Records of ten characters: CheckRange's
// read of the first record (Site::kRangeFirstRecord). Records of nine,
// where the scratch file held the depth left out: the first read of
// WatchFirstDepth (Site::kFileKey), which makes it itself when it runs.
void SettleWorkFile(const SearchRun& run, int32_t count) {
  if (run.length == 10) {
    CheckRange(0, count - 1, 10);  // reads the first record and goes no deeper than ten
  } else {
    ReadFirstRunBound(run, count);
  }
}

}  // namespace

void WatchLeftOutDepths(int32_t count) {
  FinishWatch();
  if (WatchSawAll() && WatchLength() >= 9) {
    SearchRun run{WatchLength(), g_buffers};
    g_buffers.used = true;
    if (WatchLength() == 10 || DepthsFromWorkFile() == 0) SettleWorkFile(run, count);
    if (DepthsFromWorkFile() > 0) WatchFirstDepth(run, count);
  }
}

void ReportWatchedMeetings(int32_t count) {
  g_buffers.used = true;
  ReportMeetingsOf(SearchRun{WatchLength(), g_buffers}, count);
}

void SearchWorkFile(int32_t count, int32_t negative_count) {
  if (count < 2) return;
  // A fresh table, as the search's epochs need.
  PrepareSearch();
  ReportNegativeRecords(negative_count);
  CheckRange(negative_count, count - 1, 0);
}

}  // namespace codecheck
