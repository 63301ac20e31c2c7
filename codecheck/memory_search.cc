// The search of records held in memory, as keys, and the table that finds
// equal texts among a group's buckets.
#include <algorithm>
#include <cstring>

#include "chkio/digits.h"
#include "codecheck/error_lines.h"
#include "codecheck/search_parts.h"

namespace codecheck {
namespace {

using chkio::kPowersOfTen;

constexpr int32_t kLinearPartition = 64;  // spans split by walking them
constexpr uint32_t kDigitBits = 10;
constexpr uint32_t kDigitMask = (1u << kDigitBits) - 1;
constexpr uint32_t kLastEpoch = (1u << (32 - kDigitBits)) - 1;

// Splits a span of records whose keys lie from `base` to below
// base + 10 * place by the digit at `place`.
void SplitSpan(const Span& span, uint64_t base, uint64_t place, Span (&parts)[10]) {
  int32_t at = 0;
  for (int digit = 0; digit < 10; ++digit) {
    int32_t end = span.count;
    if (digit < 9) {
      uint64_t limit = base + (digit + 1) * place;
      if (span.count <= kLinearPartition) {
        end = at;
        while (end < span.count && span.keys[end] < limit) ++end;
      } else {
        end = static_cast<int32_t>(std::lower_bound(span.keys + at, span.keys + span.count, limit) -
                                   span.keys);
      }
    }
    parts[digit] = Span{span.keys + at, end - at};
    at = end;
  }
}

// Reports the equal texts of a group whose texts index the table: each
// text is marked with the digits of the buckets that hold it, and the texts
// marked twice or more are then taken in ascending order, each bucket's
// record paired with the one of the bucket before it.
void TableGroup(const SearchRun& run, const Span (&buckets)[10], const Group& group) {
  SearchBuffers& buffers = run.buffers;
  if (++buffers.epoch > kLastEpoch) {
    std::memset(buffers.table, 0, sizeof buffers.table);
    buffers.epoch = 1;
  }
  const uint32_t stamp = buffers.epoch << kDigitBits;
  int32_t equal_count = 0;
  for (uint32_t digit = 0; digit < 10; ++digit) {
    const Span& span = buckets[digit];
    uint64_t base = group.BucketBase(static_cast<int>(digit));
    uint32_t bit = 1u << digit;
    for (int32_t i = 0; i < span.count; ++i) {
      uint64_t offset = span.keys[i] - base;
      // Always below `size` in ascending records; the test keeps a work
      // file changed under the checker from reaching past the table.
      if (offset >= group.size) continue;
      uint32_t text = static_cast<uint32_t>(offset);
      uint32_t entry = buffers.table[text];
      if ((entry & ~kDigitMask) != stamp) {
        buffers.table[text] = stamp | bit;
        continue;
      }
      // A power of two has one bit set: the text's second bucket.
      uint32_t digits = entry & kDigitMask;
      if ((digits & (digits - 1)) == 0) buffers.equal_texts[equal_count++] = text;
      buffers.table[text] = entry | bit;
    }
  }
  std::sort(buffers.equal_texts, buffers.equal_texts + equal_count);
  for (int32_t k = 0; k < equal_count; ++k) {
    uint32_t text = buffers.equal_texts[k];
    uint32_t digits = buffers.table[text] & kDigitMask;
    bool have_previous = false;
    uint64_t previous = 0;
    for (int digit = 0; digit < 10; ++digit) {
      if ((digits >> digit & 1) == 0) continue;
      uint64_t key = group.BucketBase(digit) + text;
      if (have_previous) ReportPair(run.length, previous, key);
      have_previous = true;
      previous = key;
    }
  }
}

}  // namespace

void CompareSpans(const SearchRun& run, const Span (&buckets)[10], const Group& group) {
  int nonempty = 0;
  for (const Span& span : buckets) nonempty += span.count > 0;
  if (nonempty < 2) return;
  if (group.size <= kTableEntries) return TableGroup(run, buckets, group);
  // Texts too long to index the table. Equal texts agree on their first
  // digit, so the records of each first digit are compared on their own,
  // in digit order, which keeps the texts in ascending order.
  uint64_t place = group.size / 10;
  Span parts[10][10];  // [bucket][first digit of the text]
  for (int bucket = 0; bucket < 10; ++bucket) {
    SplitSpan(buckets[bucket], group.BucketBase(bucket), place, parts[bucket]);
  }
  for (int digit = 0; digit < 10; ++digit) {
    Span subgroup[10];
    for (int bucket = 0; bucket < 10; ++bucket) subgroup[bucket] = parts[bucket][digit];
    CompareSpans(run, subgroup, Group{group.base + digit * place, group.unit, place});
  }
}

void SearchSpan(const SearchRun& run, const Span& span, int depth, uint64_t prefix) {
  if (span.count < 2 || depth >= run.length) return;
  if (depth == run.length - 1) {
    // Records that differ in their last character only: each meets the
    // one before it.
    for (int32_t i = 1; i < span.count; ++i) {
      ReportPair(run.length, span.keys[i - 1], span.keys[i]);
    }
    return;
  }
  uint64_t place = kPowersOfTen[run.length - depth - 1];
  Span buckets[10];
  SplitSpan(span, prefix, place, buckets);
  for (int digit = 0; digit < 10; ++digit) {
    SearchSpan(run, buckets[digit], depth + 1, prefix + digit * place);
  }
  CompareSpans(run, buckets, Group{prefix, place, place});
}

}  // namespace codecheck
