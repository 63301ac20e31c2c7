// Every record is a run of L decimal digits, so it is held as its numeric
// value (its key): the digit at character position d + 1 is
// key / 10^(L-d-1) % 10, and the text after it is key % 10^(L-d-1), whose
// numeric order is its text order.
//
// A range of records is split into ten buckets by the digit after the
// shared prefix; the buckets are searched in digit order, then merged in
// the order of the text that follows the digit, and each record whose
// following text equals that of the record merged just before it is
// reported with that record. Ranges of up to kWindowRecords records are
// read into memory once and searched there; larger ranges are merged
// straight from the file through one buffered cursor per bucket, so memory
// does not depend on the size of the answer.
#include "codecheck/search.h"

#include <algorithm>
#include <string_view>
#include <type_traits>

#include "chkio/failure.h"
#include "chkio/report_writer.h"
#include "codecheck/digit_string.h"
#include "codecheck/work_file.h"

namespace codecheck {

int32_t ErrorCount = 0;

namespace {

using chkio::IoCheck;

constexpr int32_t kWindowRecords = 32 * 1024;
constexpr int32_t kCursorRecords = 744;  // 8 KiB of records per cursor
constexpr uint64_t kExhausted = UINT64_MAX;

constexpr uint64_t kPowersOfTen[11] = {
    1,          10,          100,          1000,          10000,
    100000,     1000000,     10000000,     100000000,     1000000000,
    10000000000};

// The record length of the search in progress.
int g_length = 0;

uint64_t KeyOf(const DigitString& record) {
  uint64_t key = 0;
  for (int i = 0; i < g_length; ++i) {
    key = key * 10 + static_cast<uint8_t>(record.text[i] - '0');
  }
  return key;
}

void AddError() {
  ErrorCount = static_cast<int32_t>(static_cast<uint32_t>(ErrorCount) + 1);
}

// Writes the record at `position`, read again from the work file, and a
// space; `line_end` ends the line, otherwise the group.
void WriteRecordText(int32_t position, bool line_end) {
  DigitString record;
  ReadRecord(position, &record);
  IoCheck();
  chkio::WriteText(record.view());
  chkio::WriteChar(' ');
  if (line_end) {
    chkio::EndLine();
  } else {
    chkio::EndWrite();
  }
  IoCheck();
}

void WriteErrorMark() {
  chkio::WriteText(" --- ERROR --- ");
  chkio::EndWrite();
  IoCheck();
}

// The error line of two records that differ in one position.
void ReportPair(int32_t earlier, int32_t later) {
  WriteErrorMark();
  WriteRecordText(earlier, false);
  WriteRecordText(later, true);
  AddError();
}

// Records held in memory: keys[i] is the record at position base + i.
struct Window {
  int32_t base = 0;
  uint64_t keys[kWindowRecords];
};
Window g_window;

// Records read sequentially from the file, one buffer per bucket.
struct Cursor {
  int32_t buffer_first = 0;
  int32_t buffer_count = 0;
  DigitString records[kCursorRecords];
};
Cursor g_cursors[10];

// A source of keys by position: the window, or the work file itself.
struct MemorySource {
  uint64_t Key(int32_t position) const {
    return g_window.keys[position - g_window.base];
  }
  void StartCursor(int, int32_t) {}
  uint64_t CursorKey(int, int32_t position, int32_t) const {
    return Key(position);
  }
};

struct FileSource {
  uint64_t Key(int32_t position) const {
    DigitString record;
    ReadRecord(position, &record);
    IoCheck();
    return KeyOf(record);
  }
  void StartCursor(int bucket, int32_t) {
    g_cursors[bucket].buffer_count = 0;
  }
  // The key at `position` of a bucket read in order up to `last`.
  uint64_t CursorKey(int bucket, int32_t position, int32_t last) const {
    Cursor& cursor = g_cursors[bucket];
    int32_t offset = position - cursor.buffer_first;
    if (cursor.buffer_count == 0 || offset < 0 ||
        offset >= cursor.buffer_count) {
      int32_t count = std::min(kCursorRecords, last - position + 1);
      ReadRecords(position, count, cursor.records);
      IoCheck();
      cursor.buffer_first = position;
      cursor.buffer_count = count;
      offset = 0;
    }
    return KeyOf(cursor.records[offset]);
  }
};

// The first position from `from` to `last` + 1 whose key is at least `key`,
// in a range whose keys ascend.
template <class Source>
int32_t LowerBound(const Source& source, int32_t from, int32_t last,
                   uint64_t key) {
  int32_t low = from;
  int32_t high = last + 1;
  while (low < high) {
    int32_t middle = low + (high - low) / 2;
    if (source.Key(middle) < key) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

template <class Source>
void Search(Source& source, int32_t first, int32_t last, int depth);

// The ten buckets of a range: bucket d runs from start[d] to end[d].
struct Buckets {
  int32_t start[10];
  int32_t end[10];
};

template <class Source>
Buckets Partition(const Source& source, int32_t first, int32_t last,
                  uint64_t unit) {
  Buckets buckets;
  uint64_t prefix = source.Key(first) / (unit * 10) * (unit * 10);
  int32_t position = first;
  for (int digit = 0; digit < 10; ++digit) {
    buckets.start[digit] = position;
    position = digit == 9 ? last + 1
                          : LowerBound(source, position, last,
                                       prefix + (digit + 1) * unit);
    buckets.end[digit] = position - 1;
  }
  return buckets;
}

// Takes the records of the buckets in ascending order of the text after
// the bucket digit (`unit` is 10 to the power of its length) and reports
// each record whose text equals that of the record taken just before it.
template <class Source>
void Merge(Source& source, const Buckets& buckets, uint64_t unit) {
  int bucket_of[10];
  int32_t cursor[10];
  int32_t end[10];
  uint64_t head[10];
  int active = 0;
  for (int digit = 0; digit < 10; ++digit) {
    if (buckets.start[digit] > buckets.end[digit]) continue;
    bucket_of[active] = digit;
    cursor[active] = buckets.start[digit];
    end[active] = buckets.end[digit];
    source.StartCursor(digit, cursor[active]);
    head[active] = source.CursorKey(digit, cursor[active], end[active]) % unit;
    ++active;
  }
  if (active < 2) return;  // one bucket ascends strictly: nothing is equal

  bool have_previous = false;
  uint64_t previous = 0;
  int32_t previous_position = 0;
  int live = active;
  while (live > 1) {
    // The smallest head; among equal heads the lowest digit.
    int chosen = 0;
    for (int i = 1; i < active; ++i) {
      if (head[i] < head[chosen]) chosen = i;
    }
    if (have_previous && head[chosen] == previous) {
      ReportPair(previous_position, cursor[chosen]);
    }
    have_previous = true;
    previous = head[chosen];
    previous_position = cursor[chosen];
    if (++cursor[chosen] > end[chosen]) {
      head[chosen] = kExhausted;
      --live;
    } else {
      head[chosen] = source.CursorKey(bucket_of[chosen], cursor[chosen],
                                      end[chosen]) % unit;
    }
  }
  // In the last bucket left the texts ascend strictly, so only its next
  // record can equal the one taken before it.
  for (int i = 0; i < active; ++i) {
    if (head[i] != kExhausted && head[i] == previous) {
      ReportPair(previous_position, cursor[i]);
    }
  }
}

// Reads the records from `first` to `last` into the window.
void LoadWindow(int32_t first, int32_t last) {
  g_window.base = first;
  DigitString* staging = g_cursors[0].records;
  for (int32_t position = first; position <= last;) {
    int32_t count = std::min(kCursorRecords, last - position + 1);
    ReadRecords(position, count, staging);
    IoCheck();
    for (int32_t i = 0; i < count; ++i) {
      g_window.keys[position - first + i] = KeyOf(staging[i]);
    }
    position += count;
  }
}

template <class Source>
void Search(Source& source, int32_t first, int32_t last, int depth) {
  // Ascending records of length L never share all L characters; the depth
  // test only guards against a work file changed behind the checker's back.
  if (first >= last || depth >= g_length) return;
  if constexpr (std::is_same_v<Source, FileSource>) {
    if (last - first < kWindowRecords) {
      LoadWindow(first, last);
      MemorySource memory;
      Search(memory, first, last, depth);
      return;
    }
  }
  uint64_t unit = kPowersOfTen[g_length - depth - 1];
  Buckets buckets = Partition(source, first, last, unit);
  for (int digit = 0; digit < 10; ++digit) {
    Search(source, buckets.start[digit], buckets.end[digit], depth + 1);
  }
  Merge(source, buckets, unit);
}

}  // namespace

void CheckRange(int32_t first, int32_t last, uint8_t depth) {
  if (first >= last) return;
  DigitString record;
  ReadRecord(first, &record);
  IoCheck();
  g_length = std::min<int>(record.length, 10);
  if (depth >= g_length) return;
  FileSource file;
  Search(file, first, last, depth);
}

void SearchWorkFile(int32_t count, int32_t negative_count) {
  if (count < 2) return;
  for (int32_t position = 0; position < negative_count; ++position) {
    WriteErrorMark();
    WriteRecordText(position, true);
    AddError();
  }
  CheckRange(negative_count, count - 1, 0);
}

}  // namespace codecheck
