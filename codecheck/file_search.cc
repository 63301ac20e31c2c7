// The part of the search that reads the work file: ranges too large for
// memory are split and compared through searches of the file, and every
// part that fits is read into memory once and searched there.
#include <algorithm>
#include <cstring>

#include "chkio/digits.h"
#include "chkio/failure.h"
#include "codecheck/search_parts.h"
#include "codecheck/sites.h"
#include "codecheck/watch.h"
#include "codecheck/work_file.h"

namespace codecheck {
namespace {

using chkio::IoCheck;
using chkio::kPowersOfTen;

uint64_t FileKey(int length, int32_t position) {
  DigitString record;
  ReadRecord(position, &record);
  IoCheck(At(Site::kFileKey));
  return KeyOf(record, length);
}

// The first position from `from` to `end` whose key is at least `key`, in
// a run of the file whose keys ascend.
int32_t FileLowerBound(int length, int32_t from, int32_t end, uint64_t key) {
  while (from < end) {
    int32_t middle = from + (end - from) / 2;
    if (FileKey(length, middle) < key) {
      from = middle + 1;
    } else {
      end = middle;
    }
  }
  return from;
}

// Reads a range's keys into the window at `offset`.
Span Load(const SearchRun& run, const Range& range, int32_t offset) {
  SearchBuffers& buffers = run.buffers;
  Span span{buffers.window + offset, range.size()};
  for (int32_t done = 0; done < span.count;) {
    int32_t count = std::min(kStagingRecords, span.count - done);
    ReadRecords(range.first + done, count, buffers.staging);
    IoCheck(At(Site::kLoadRecords));
    for (int32_t i = 0; i < count; ++i) {
      buffers.window[offset + done + i] = KeyOf(buffers.staging[i], run.length);
    }
    done += count;
  }
  return span;
}

// Splits a range whose keys lie from `base` to below base + 10 * place by
// the digit at `place`.
void SplitRange(int length, const Range& range, uint64_t base, uint64_t place, Range (&parts)[10]) {
  int32_t at = range.first;
  for (int digit = 0; digit < 10; ++digit) {
    int32_t end = digit == 9
                      ? range.last + 1
                      : FileLowerBound(length, at, range.last + 1, base + (digit + 1) * place);
    parts[digit] = Range{at, end - 1};
    at = end;
  }
}

// Reports the equal texts of a group whose buckets are ranges of the file.
void CompareRanges(const SearchRun& run, const Range (&given)[10], const Group& group) {
  // A bucket's texts ascend and lie below the group's size, so it holds at
  // most that many records. A work file changed under the checker
  // can hold more; those are passed over, which keeps the split below
  // finite and every part within memory.
  Range buckets[10];
  int64_t total = 0;
  int nonempty = 0;
  for (int bucket = 0; bucket < 10; ++bucket) {
    buckets[bucket] = given[bucket];
    if (static_cast<uint64_t>(buckets[bucket].size()) > group.size) {
      buckets[bucket].last = buckets[bucket].first + static_cast<int32_t>(group.size) - 1;
    }
    total += buckets[bucket].size();
    nonempty += buckets[bucket].size() > 0;
  }
  if (nonempty < 2) return;
  if (total <= kWindowRecords) {
    Span spans[10];
    int32_t offset = 0;
    for (int digit = 0; digit < 10; ++digit) {
      spans[digit] = Load(run, buckets[digit], offset);
      offset += buckets[digit].size();
    }
    return CompareSpans(run, spans, group);
  }
  // Too many to hold: as in memory, the records of each first digit of the
  // text are compared on their own, in digit order. (A group this large
  // has texts of one digit or more.)
  uint64_t place = group.size / 10;
  Range parts[10][10];  // [bucket][first digit of the text]
  for (int bucket = 0; bucket < 10; ++bucket) {
    SplitRange(run.length, buckets[bucket], group.BucketBase(bucket), place, parts[bucket]);
  }
  for (int digit = 0; digit < 10; ++digit) {
    Range subgroup[10];
    for (int bucket = 0; bucket < 10; ++bucket) subgroup[bucket] = parts[bucket][digit];
    CompareRanges(run, subgroup, Group{group.base + digit * place, group.unit, place});
  }
}

}  // namespace

uint64_t KeyOf(const DigitString& record, int length) {
  // Eight digits at once: the digits of the text fill the low bytes of a
  // little-endian word; DigitsValue takes the first of them.
  uint64_t chunk;
  std::memcpy(&chunk, record.text, 8);
  uint64_t key = chkio::DigitsValue(chkio::DigitBytes(chunk), length < 8 ? length : 8);
  for (int i = 8; i < length; ++i) {
    key = key * 10 + static_cast<uint8_t>(record.text[i] - '0');
  }
  return key;
}

void SearchRange(const SearchRun& run, const Range& range, int depth, uint64_t prefix) {
  if (range.size() < 2 || depth >= run.length) return;
  if (range.size() <= kWindowRecords) return SearchSpan(run, Load(run, range, 0), depth, prefix);
  uint64_t place = kPowersOfTen[run.length - depth - 1];
  Range buckets[10];
  SplitRange(run.length, range, prefix, place, buckets);
  for (int digit = 0; digit < 10; ++digit) {
    SearchRange(run, buckets[digit], depth + 1, prefix + digit * place);
  }
  CompareRanges(run, buckets, Group{prefix, place, place});
}

void FindRecords(int length, const uint64_t* keys, int32_t key_count, int32_t count,
                 uint32_t* found) {
  // Each search gallops on from where the one before ended, so neighbouring
  // keys read neighbouring records.
  int32_t at = 0;
  for (int32_t i = 0; i < key_count; ++i) {
    int32_t low = at;
    int32_t high = at;
    for (int32_t step = 1; high < count && FileKey(length, high) < keys[i]; step *= 2) {
      low = high + 1;
      high = low + step < count ? low + step : count;
    }
    at = FileLowerBound(length, low, high < count ? high : count, keys[i]);
    found[i] = at < count && FileKey(length, at) == keys[i];
  }
}

void WatchFirstDepth(const SearchRun& run, int32_t count) {
  // Run i: the records whose first L - 7 characters are i (search_parts.h),
  // from where keys reach i followed by 7 zeros.
  const int length = run.length;
  const int runs = static_cast<int>(kPowersOfTen[length - 7]);
  int32_t bounds[1001];
  for (int i = 0; i < runs; ++i) {
    bounds[i] = FileLowerBound(length, i == 0 ? 0 : bounds[i - 1], count, i * kSliceTexts);
  }
  bounds[runs] = count;
  SearchBuffers& buffers = run.buffers;
  for (int depth = 0; depth < DepthsFromWorkFile(); ++depth) {
    const int slices = static_cast<int>(kPowersOfTen[length - 8 - depth]);  // a group's
    for (int group = 0; group < runs && WatchSawAll(); group += 10 * slices) {
      for (int slice = 0; slice < slices && WatchSawAll(); ++slice) {
        StartFirstDepthSlice();
        for (int bucket = 0; bucket < 10; ++bucket) {
          int i = group + bucket * slices + slice;
          for (int32_t at = bounds[i]; at < bounds[i + 1] && WatchSawAll();) {
            int32_t records = std::min(kStagingRecords, bounds[i + 1] - at);
            ReadRecords(at, records, buffers.staging);
            IoCheck(At(Site::kFirstDepthRecords));
            WatchFromWorkFile(buffers.staging, records, depth, i * kSliceTexts, KeyOf);
            at += records;
          }
        }
      }
    }
  }
}

void ReadFirstRunBound(const SearchRun& run, int32_t count) {
  FileLowerBound(run.length, 0, count, 0);
}

}  // namespace codecheck
