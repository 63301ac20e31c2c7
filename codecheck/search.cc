// Every record of the search is a run of L decimal digits, so it is held as
// its numeric value, its key: the digit at character position d + 1 has the
// place value 10^(L-d-1), and the text after it is the key's low part below
// that place, whose numeric order is its text order.
//
// A range of records that share their first d characters is split into ten
// buckets by the digit at position d + 1 (bucket bounds by key, since the
// keys ascend). The buckets are searched first, in digit order; then the
// records of all buckets are taken in ascending order of the text after
// position d + 1, and each record whose text equals that of the record
// taken just before it is reported with it. Equal texts come from different
// buckets, in digit order.
//
// Memory does not depend on the answer: a range of up to kWindowRecords
// records is read into memory once and searched there. For a larger range,
// the comparison of its buckets is split by the following digits into
// groups that fit, each read from the file on its own; a group's equal
// texts are found with a table indexed by the text, or by merging.
#include "codecheck/search.h"

#include <algorithm>
#include <cstring>

#include "chkio/digits.h"
#include "chkio/failure.h"
#include "chkio/report_writer.h"
#include "codecheck/digit_string.h"
#include "codecheck/padded_text.h"
#include "codecheck/probe.h"
#include "codecheck/work_file.h"

namespace codecheck {

int32_t ErrorCount = 0;

namespace {

using chkio::IoCheck;

constexpr int32_t kWindowRecords = 1 << 17;
constexpr uint64_t kTableEntries = 1 << 17;
constexpr int32_t kStagingRecords = 4096;
constexpr int32_t kLinearPartition = 64;  // ranges split by walking them
constexpr uint32_t kDigitBits = 10;
constexpr uint32_t kLastEpoch = (1u << (32 - kDigitBits)) - 1;

using chkio::kPowersOfTen;

// The record length of the search in progress.
int g_length = 0;

// Keys in memory, and what reading them needs.
uint64_t g_window[kWindowRecords];
DigitString g_staging[kStagingRecords];

// Which digits have been seen with each text of the current group: the
// group's epoch in the high bits, the digits as bits 0 to 9. An entry of an
// older epoch counts as empty, so the table never needs clearing.
uint32_t g_table[kTableEntries];
uint32_t g_epoch = 0;
uint32_t g_equal_texts[kWindowRecords];  // texts met in two buckets or more

uint64_t KeyOf(const DigitString& record) {
  // Eight digits at once: the digits of the text fill the low bytes of a
  // little-endian word; a shift drops the bytes behind the text.
  uint64_t chunk;
  std::memcpy(&chunk, record.text, 8);
  uint64_t key = chkio::DigitsValue(chkio::DigitBytes(chunk), g_length < 8 ? g_length : 8);
  for (int i = 8; i < g_length; ++i) {
    key = key * 10 + static_cast<uint8_t>(record.text[i] - '0');
  }
  return key;
}

void AddError() { ErrorCount = chkio::WrappingAdd(ErrorCount, 1); }

// The statements of a negative record's error line, whose text is read
// back from the work file. Each helper checks where it is called, so every
// statement keeps a location of its own.

// The record at `position`, read again from the work file.
DigitString RecordAt(int32_t position,
                     chkio::CallSite where = chkio::CallSite::Here()) {
  DigitString record;
  ReadRecord(position, &record);
  IoCheck(where);
  return record;
}

// Writes a record's text and a space; `line_end` ends the line, otherwise
// the group.
void WriteRecordText(const DigitString& record, bool line_end,
                     chkio::CallSite where = chkio::CallSite::Here()) {
  chkio::WriteText(record.view());
  chkio::WriteChar(' ');
  if (line_end) {
    chkio::EndLine();
  } else {
    chkio::EndWrite();
  }
  IoCheck(where);
}

void WriteErrorMark(chkio::CallSite where = chkio::CallSite::Here()) {
  chkio::WriteText(" --- ERROR --- ");
  chkio::EndWrite();
  IoCheck(where);
}

// The error line of two records that differ in one position, made from
// their keys (a record of the search is its key's digits, so nothing is
// read again): " --- ERROR --- ", the earlier, a space, the later, a space.
void ReportPair(uint64_t earlier, uint64_t later) {
  constexpr std::string_view kMark = " --- ERROR --- ";
  char line[kMark.size() + 2 * 11];
  size_t length = static_cast<size_t>(g_length);
  std::memcpy(line, kMark.data(), kMark.size());
  char* at = line + kMark.size();
  DigitsText(earlier, g_length, at);
  at[length] = ' ';
  DigitsText(later, g_length, at + length + 1);
  at[2 * length + 1] = ' ';
  chkio::WriteText(std::string_view(line, kMark.size() + 2 * length + 2));
  chkio::EndLine();
  IoCheck();
  AddError();
}

uint64_t FileKey(int32_t position) {
  DigitString record;
  ReadRecord(position, &record);
  IoCheck();
  return KeyOf(record);
}

// The first position from `from` to `end` whose key is at least `key`, in
// a run of the file whose keys ascend.
int32_t FileLowerBound(int32_t from, int32_t end, uint64_t key) {
  while (from < end) {
    int32_t middle = from + (end - from) / 2;
    if (FileKey(middle) < key) {
      from = middle + 1;
    } else {
      end = middle;
    }
  }
  return from;
}

// Records from `first` to `last` of the file, both included.
struct Range {
  int32_t first = 0;
  int32_t last = -1;
  int32_t size() const { return last - first + 1; }
};

// Consecutive records whose keys are in memory.
struct Span {
  const uint64_t* keys = nullptr;
  int32_t first = 0;  // the file position of keys[0]
  int32_t count = 0;
};

// Reads a range's keys into the window at `offset`.
Span Load(Range range, int32_t offset) {
  Span span{g_window + offset, range.first, range.size()};
  for (int32_t done = 0; done < span.count;) {
    int32_t count = std::min(kStagingRecords, span.count - done);
    ReadRecords(range.first + done, count, g_staging);
    IoCheck();
    for (int32_t i = 0; i < count; ++i) {
      g_window[offset + done + i] = KeyOf(g_staging[i]);
    }
    done += count;
  }
  return span;
}

// A group: the buckets of one range, or the part of them whose text begins
// with the same digits. The key of a record of bucket b is
// base + b * unit + its text, and the texts are below `size`.
struct Group {
  uint64_t base = 0;
  uint64_t unit = 1;
  uint64_t size = 1;
  uint64_t BucketBase(int bucket) const { return base + bucket * unit; }
};

// Reports the equal texts of a group with the table of digits seen.
void TableGroup(const Span (&spans)[10], const Group& group) {
  if (++g_epoch > kLastEpoch) {
    std::memset(g_table, 0, sizeof g_table);
    g_epoch = 1;
  }
  const uint32_t stamp = g_epoch << kDigitBits;
  int32_t equal_count = 0;
  for (uint32_t digit = 0; digit < 10; ++digit) {
    const Span& span = spans[digit];
    if (span.count == 0) continue;
    uint64_t base = group.BucketBase(static_cast<int>(digit));
    uint32_t bit = 1u << digit;
    for (int32_t i = 0; i < span.count; ++i) {
      uint64_t offset = span.keys[i] - base;
      // Always below `size` in ascending records; the test keeps a work
      // file changed behind the checker's back from reaching past the table.
      if (offset >= group.size) continue;
      uint32_t text = static_cast<uint32_t>(offset);
      uint32_t entry = g_table[text];
      if ((entry & ~((1u << kDigitBits) - 1)) != stamp) {
        g_table[text] = stamp | bit;
        continue;
      }
      uint32_t digits = entry & ((1u << kDigitBits) - 1);
      if ((digits & (digits - 1)) == 0) g_equal_texts[equal_count++] = text;
      g_table[text] = entry | bit;
    }
  }
  if (equal_count == 0) return;
  std::sort(g_equal_texts, g_equal_texts + equal_count);
  for (int32_t k = 0; k < equal_count; ++k) {
    uint32_t text = g_equal_texts[k];
    uint32_t digits = g_table[text] & ((1u << kDigitBits) - 1);
    bool have_previous = false;
    uint64_t previous = 0;
    for (int digit = 0; digit < 10; ++digit) {
      if ((digits >> digit & 1) == 0) continue;
      uint64_t key = group.BucketBase(digit) + text;
      if (have_previous) ReportPair(previous, key);
      have_previous = true;
      previous = key;
    }
  }
}

// The same by merging the buckets, for texts too long for the table.
void MergeGroup(const Span (&spans)[10], const Group& group) {
  const Span* live[10];
  uint64_t base[10];
  int32_t cursor[10];
  int count = 0;
  for (int digit = 0; digit < 10; ++digit) {
    const Span& span = spans[digit];
    if (span.count == 0) continue;
    live[count] = &span;
    base[count] = group.BucketBase(digit);
    cursor[count] = 0;
    ++count;
  }
  bool have_previous = false;
  uint64_t previous = 0;
  uint64_t previous_key = 0;
  while (count > 0) {
    // The smallest text; among equal texts the lowest digit.
    int chosen = 0;
    uint64_t smallest = live[0]->keys[cursor[0]] - base[0];
    for (int i = 1; i < count; ++i) {
      uint64_t text = live[i]->keys[cursor[i]] - base[i];
      if (text < smallest) {
        smallest = text;
        chosen = i;
      }
    }
    uint64_t key = live[chosen]->keys[cursor[chosen]];
    if (have_previous && smallest == previous) ReportPair(previous_key, key);
    have_previous = true;
    previous = smallest;
    previous_key = key;
    if (++cursor[chosen] == live[chosen]->count) {
      for (int i = chosen + 1; i < count; ++i) {
        live[i - 1] = live[i];
        base[i - 1] = base[i];
        cursor[i - 1] = cursor[i];
      }
      --count;
    }
  }
}

// Reports the equal texts among the buckets of a group.
void Compare(const Span (&spans)[10], const Group& group) {
  int nonempty = 0;
  for (const Span& span : spans) nonempty += span.count > 0;
  if (nonempty < 2) return;
  if (group.size <= kTableEntries) {
    TableGroup(spans, group);
  } else {
    MergeGroup(spans, group);
  }
}

// Splits a span of records whose keys lie from `base` to below
// base + 10 * place by the digit at `place`.
void Split(const Span& span, uint64_t base, uint64_t place, Span (&parts)[10]) {
  int32_t at = 0;
  for (int digit = 0; digit < 10; ++digit) {
    int32_t end = span.count;
    if (digit < 9) {
      uint64_t limit = base + (digit + 1) * place;
      if (span.count <= kLinearPartition) {
        end = at;
        while (end < span.count && span.keys[end] < limit) ++end;
      } else {
        end = static_cast<int32_t>(
            std::lower_bound(span.keys + at, span.keys + span.count, limit) -
            span.keys);
      }
    }
    parts[digit] = Span{span.keys + at, span.first + at, end - at};
    at = end;
  }
}

// Splits a range of the file whose keys lie from `base` to below
// base + 10 * place by the digit at `place`.
void Split(const Range& range, uint64_t base, uint64_t place,
           Range (&parts)[10]) {
  int32_t at = range.first;
  for (int digit = 0; digit < 10; ++digit) {
    int32_t end = digit == 9 ? range.last + 1
                             : FileLowerBound(at, range.last + 1,
                                              base + (digit + 1) * place);
    parts[digit] = Range{at, end - 1};
    at = end;
  }
}

// Reports the equal texts of a group whose buckets are ranges of the file.
void Compare(const Range (&given)[10], const Group& group) {
  // A bucket's texts ascend and lie below the group's size, so it holds at
  // most that many records. A work file changed behind the checker's back
  // can hold more; those are passed over, which keeps the split below
  // finite and every part within memory.
  Range ranges[10];
  int64_t total = 0;
  int nonempty = 0;
  for (int bucket = 0; bucket < 10; ++bucket) {
    ranges[bucket] = given[bucket];
    if (static_cast<uint64_t>(ranges[bucket].size()) > group.size) {
      ranges[bucket].last =
          ranges[bucket].first + static_cast<int32_t>(group.size) - 1;
    }
    total += ranges[bucket].size();
    nonempty += ranges[bucket].size() > 0;
  }
  if (nonempty < 2) return;
  if (total <= kWindowRecords) {
    Span spans[10];
    int32_t offset = 0;
    for (int digit = 0; digit < 10; ++digit) {
      spans[digit] = Load(ranges[digit], offset);
      offset += ranges[digit].size();
    }
    Compare(spans, group);
    return;
  }
  // Too many to hold: equal texts agree on their first digit, so compare
  // the records of each first digit on their own, in digit order. (A group
  // this large has texts of one digit or more.)
  uint64_t place = group.size / 10;
  Range parts[10][10];  // [bucket][first digit of the text]
  for (int bucket = 0; bucket < 10; ++bucket) {
    Split(ranges[bucket], group.BucketBase(bucket), place, parts[bucket]);
  }
  for (int digit = 0; digit < 10; ++digit) {
    Range subgroup[10];
    for (int bucket = 0; bucket < 10; ++bucket) {
      subgroup[bucket] = parts[bucket][digit];
    }
    Compare(subgroup,
                     Group{group.base + digit * place, group.unit, place});
  }
}

int32_t Size(const Span& span) { return span.count; }
int32_t Size(const Range& range) { return range.size(); }

template <class Part>
void Search(const Part& part, int depth, uint64_t prefix);

// What a search does before splitting, if anything: records in memory that
// differ in their last character only each follow the one before; a range
// of the file that fits in memory is read and searched there.
bool SearchWhole(const Span& span, int depth, uint64_t) {
  if (depth != g_length - 1) return false;
  for (int32_t i = 1; i < span.count; ++i) ReportPair(span.keys[i - 1], span.keys[i]);
  return true;
}

bool SearchWhole(const Range& range, int depth, uint64_t prefix) {
  if (range.size() > kWindowRecords) return false;
  Search(Load(range, 0), depth, prefix);
  return true;
}

// Searches records that share their first `depth` characters, which make up
// the key `prefix`: in memory (a Span) or in the file (a Range).
template <class Part>
void Search(const Part& part, int depth, uint64_t prefix) {
  if (Size(part) < 2 || depth >= g_length) return;
  if (SearchWhole(part, depth, prefix)) return;
  uint64_t place = kPowersOfTen[g_length - depth - 1];
  Part buckets[10];
  Split(part, prefix, place, buckets);
  for (int digit = 0; digit < 10; ++digit) {
    Search(buckets[digit], depth + 1, prefix + digit * place);
  }
  Compare(buckets, Group{prefix, place, place});
}

}  // namespace

void CheckRange(int32_t first, int32_t last, uint8_t depth) {
  if (first >= last) return;
  DigitString record;
  ReadRecord(first, &record);
  IoCheck();
  g_length = std::min<int>(record.length, 10);
  if (depth >= g_length) return;
  // The shared characters, as the high part of a key.
  uint64_t place = kPowersOfTen[g_length - depth];
  Search(Range{first, last}, depth, KeyOf(record) / place * place);
}

void PrepareSearch() {
  std::memset(g_table, 0, sizeof g_table);
  std::memset(g_window, 0, sizeof g_window);
  std::memset(g_equal_texts, 0, sizeof g_equal_texts);
  std::fill(std::begin(g_staging), std::end(g_staging), DigitString{});
  g_epoch = 0;
}

namespace {

// Where an error line stands in the report, for a coincidence at depth d of
// the records whose key is `key`: the group's first d digits, ended by a
// mark that sorts after every digit (so a group's lines follow those of the
// groups inside it, which extend it), as a number in base 11; then the
// characters after position d + 1.
struct ReportPlace {
  uint64_t group;
  uint64_t after;
  bool operator<(const ReportPlace& other) const {
    return group != other.group ? group < other.group : after < other.after;
  }
  bool operator==(const ReportPlace& other) const {
    return group == other.group && after == other.after;
  }
};

ReportPlace PlaceOf(const ProbeEvent& event, int length) {
  uint64_t group = 0;
  for (int place = 0; place <= length; ++place) {
    uint64_t digit = place < event.depth
                         ? event.key / kPowersOfTen[length - 1 - place] % 10
                         : place == event.depth ? 10 : 0;
    group = group * 11 + digit;
  }
  return {group, event.key % kPowersOfTen[length - event.depth - 1]};
}

// The lookups below take ten keys an event, in the window; the order of
// the events goes in the table of equal texts.
static_assert(10 * kMostProbeEvents <= kWindowRecords);

// Marks in `found` which of the ascending `keys` are keys of the `count`
// ascending records of the work file. Each search gallops on from where the
// one before ended, so neighbouring keys read neighbouring records.
void FindRecords(const uint64_t* keys, int32_t key_count, int32_t count, uint32_t* found) {
  int32_t at = 0;
  for (int32_t i = 0; i < key_count; ++i) {
    int32_t low = at;
    int32_t high = at;
    for (int32_t step = 1; high < count && FileKey(high) < keys[i]; step *= 2) {
      low = high + 1;
      high = low + step < count ? low + step : count;
    }
    at = FileLowerBound(low, high < count ? high : count, keys[i]);
    found[i] = at < count && FileKey(at) == keys[i];
  }
}

}  // namespace

void ReportProbedCoincidences(int32_t count) {
  g_length = ProbeLength();
  const int length = g_length;
  const int events = ProbeEventCount();
  // The records each event's group may hold with the same characters after
  // the event's position: one key for each digit there. They are looked up
  // in the work file all at once, in ascending order.
  auto unit_of = [&](const ProbeEvent& event) { return kPowersOfTen[length - event.depth - 1]; };
  auto base_of = [&](const ProbeEvent& event) {
    uint64_t unit = unit_of(event);
    return event.key / (unit * 10) * (unit * 10) + event.key % unit;
  };
  uint64_t* keys = g_window;
  int32_t key_count = 0;
  for (int i = 0; i < events; ++i) {
    ProbeEvent event = ProbeEventAt(i);
    for (uint64_t digit = 0; digit < 10; ++digit) {
      keys[key_count++] = base_of(event) + digit * unit_of(event);
    }
  }
  std::sort(keys, keys + key_count);
  key_count = static_cast<int32_t>(std::unique(keys, keys + key_count) - keys);
  uint32_t* found = g_table;
  FindRecords(keys, key_count, count, found);
  auto exists = [&](uint64_t key) {
    return found[std::lower_bound(keys, keys + key_count, key) - keys] != 0;
  };

  // The events in report order; they are sorted through a table of their
  // numbers (the search's table of equal texts is free).
  uint32_t* order = g_equal_texts;
  for (int i = 0; i < events; ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order, order + events, [&](uint32_t a, uint32_t b) {
    return PlaceOf(ProbeEventAt(static_cast<int>(a)), length) <
           PlaceOf(ProbeEventAt(static_cast<int>(b)), length);
  });
  bool have_last = false;
  ReportPlace last{};
  for (int i = 0; i < events; ++i) {
    ProbeEvent event = ProbeEventAt(static_cast<int>(order[i]));
    ReportPlace place = PlaceOf(event, length);
    if (have_last && place == last) continue;  // one more record of the same texts
    have_last = true;
    last = place;
    // The group's records with these characters after position d + 1, by
    // the digit at d + 1: each is paired with the one before it.
    bool have_previous = false;
    uint64_t previous = 0;
    for (uint64_t digit = 0; digit < 10; ++digit) {
      uint64_t key = base_of(event) + digit * unit_of(event);
      if (!exists(key)) continue;
      if (have_previous) ReportPair(previous, key);
      have_previous = true;
      previous = key;
    }
  }
}

void SearchWorkFile(int32_t count, int32_t negative_count) {
  if (count < 2) return;
  // A fresh table, and every buffer of the search in use from the start,
  // so a search takes the same memory whatever the size of the answer.
  PrepareSearch();
  for (int32_t position = 0; position < negative_count; ++position) {
    WriteErrorMark();
    WriteRecordText(RecordAt(position), true);
    AddError();
  }
  CheckRange(negative_count, count - 1, 0);
}

}  // namespace codecheck
