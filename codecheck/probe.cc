#include "codecheck/probe.h"

#include <cstring>

#include "chkio/digits.h"

namespace codecheck {
namespace {

using chkio::kPowersOfTen;

// The records are kept a slice at a time: the keys that share their first
// s characters (s = L - 7 for records of eight and nine characters, else
// 0), at most 10^7 of them, one bit a key. When the records leave a slice,
// the meetings of every depth from s on lie inside it; those of depth
// s - 1 are with the earlier slices of the group at that depth, whose bits
// the union holds, keyed alike.
constexpr uint64_t kSliceKeys = 10000000;
// Two words more than the keys take, so that a window of 64 bits may start
// at any key of a slice.
constexpr size_t kSliceWords = kSliceKeys / 64 + 3;
static_assert(kSliceTexts <= kSliceKeys);

struct ProbeState {
  int length = 0;
  bool watching = false;
  bool complete = false;
  bool have_previous = false;
  uint64_t previous_key = 0;
  int slice_depth = 0;  // s
  uint64_t span = 1;    // keys a slice, 10^(L - s)
  bool slice_open = false;
  uint64_t slice_start = 0;  // the open slice's first key
  uint64_t lowest = 0;       // its first and last records, from its start
  uint64_t highest = 0;
  bool union_open = false;
  uint64_t union_group = 0;  // the group it holds, as slice_start / (10 span)
  size_t union_words = 0;    // words of the union that may have bits
  int event_count = 0;
  uint64_t events[kMostProbeEvents] = {};  // depth << 48 | key
  uint64_t slice_bits[kSliceWords] = {};
  uint64_t union_bits[kSliceWords] = {};
};

ProbeState g_probe;

void Stop() {
  g_probe.watching = false;
  g_probe.complete = false;
}

// Keeps an event; false, and the watch incomplete, when there is no room.
bool AddEvent(int depth, uint64_t key) {
  if (g_probe.event_count == kMostProbeEvents) {
    Stop();
    return false;
  }
  g_probe.events[g_probe.event_count++] = uint64_t(depth) << 48 | key;
  return true;
}

// Keeps an event of `depth` for each bit of `later`, whose bit 0 stands for
// the key `first` of the open slice; false when the watch stopped.
bool AddEvents(int depth, uint64_t first, uint64_t later) {
  for (; later != 0; later &= later - 1) {
    if (!AddEvent(depth, g_probe.slice_start + first + chkio::CountTrailingZeros(later))) {
      return false;
    }
  }
  return true;
}

uint64_t LowMask(uint64_t width) { return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1; }

// The 64 bits of the slice from `bit` on, the first one lowest.
uint64_t Window(uint64_t bit) {
  const uint64_t* words = g_probe.slice_bits + bit / 64;
  unsigned shift = bit % 64;
  // Shifted in two steps, so that a shift of 0 takes nothing from the next word.
  return words[0] >> shift | (words[1] << 1) << (63 - shift);
}

// The meetings at the depth whose rows are `row` keys long: a block of ten
// rows holds the keys that share every character but the depth's, one row
// a digit there, so a key meets an earlier record when a row above its own
// holds the same place. Blocks from `first_block` to `last_block`.
bool RowMeetings(int depth, uint64_t row, uint64_t first_block, uint64_t last_block) {
  for (uint64_t block = first_block; block <= last_block; ++block) {
    uint64_t base = block * 10 * row;
    for (uint64_t place = 0; place < row; place += 64) {
      uint64_t mask = LowMask(row - place);
      uint64_t seen = 0;
      for (uint64_t digit = 0; digit < 10; ++digit) {
        uint64_t at = base + digit * row + place;
        uint64_t bits = Window(at) & mask;
        if ((bits & seen) != 0 && !AddEvents(depth, at, bits & seen)) return false;
        seen |= bits;
      }
    }
  }
  return true;
}

// The same for rows of one key (the last character): blocks of ten bits,
// six to a window, each bit joined with the bits before it in its block by
// shifts that a mask keeps inside the blocks.
bool LastCharacterMeetings(int depth, uint64_t first_block, uint64_t last_block) {
  constexpr uint64_t kBlock = 0x3FF;
  constexpr auto kFrom = [](int shift) {  // the bits at least `shift` into their block
    uint64_t mask = 0;
    for (int block = 0; block < 6; ++block) {
      mask |= (kBlock & ~((uint64_t{1} << shift) - 1)) << (10 * block);
    }
    return mask;
  };
  constexpr uint64_t kFrom1 = kFrom(1), kFrom2 = kFrom(2), kFrom4 = kFrom(4), kFrom8 = kFrom(8);
  for (uint64_t block = first_block; block <= last_block; block += 6) {
    uint64_t bits = Window(block * 10) & LowMask(60);
    uint64_t before = bits;  // each bit, or any bit before it in its block
    before |= (before << 1) & kFrom1;
    before |= (before << 2) & kFrom2;
    before |= (before << 4) & kFrom4;
    before |= (before << 8) & kFrom8;
    uint64_t later = bits & (before << 1) & kFrom1;
    if (later != 0 && !AddEvents(depth, block * 10, later)) return false;
  }
  return true;
}

// The same for rows of ten keys (the last but one character): a block of a
// hundred bits in two words, rows 0 to 5 and rows 6 to 9, each row joined
// with the rows before it by shifts of whole rows.
bool TensMeetings(int depth, uint64_t first_block, uint64_t last_block) {
  constexpr uint64_t kRow = 0x3FF;
  for (uint64_t block = first_block; block <= last_block; ++block) {
    uint64_t first = Window(block * 100) & LowMask(60);
    uint64_t rest = Window(block * 100 + 60) & LowMask(40);
    uint64_t before = first;
    before |= before << 10;
    before |= before << 20;
    before |= before << 40;
    uint64_t carry = before >> 50 & kRow;  // rows 0 to 5 together
    uint64_t after = rest | carry;
    after |= after << 10;
    after |= after << 20;
    uint64_t later_first = first & before << 10;
    uint64_t later_rest = rest & (after << 10 | carry);
    if (later_first != 0 && !AddEvents(depth, block * 100, later_first)) return false;
    if (later_rest != 0 && !AddEvents(depth, block * 100 + 60, later_rest)) return false;
  }
  return true;
}

// The meetings of the open slice with the earlier slices of its group at
// depth s - 1, which the union holds; the slice then joins the union.
bool UnionMeetings() {
  uint64_t group = g_probe.slice_start / (10 * g_probe.span);
  if (!g_probe.union_open || group != g_probe.union_group) {
    std::memset(g_probe.union_bits, 0, g_probe.union_words * sizeof(uint64_t));
    g_probe.union_open = true;
    g_probe.union_group = group;
    g_probe.union_words = 0;
  }
  size_t last = g_probe.highest / 64;
  for (size_t w = g_probe.lowest / 64; w <= last; ++w) {
    uint64_t met = g_probe.slice_bits[w] & g_probe.union_bits[w];
    if (met != 0 && !AddEvents(g_probe.slice_depth - 1, w * 64, met)) return false;
    g_probe.union_bits[w] |= g_probe.slice_bits[w];
  }
  if (last + 1 > g_probe.union_words) g_probe.union_words = last + 1;
  return true;
}

// Finds the meetings of the open slice and clears it.
void FinishSlice() {
  if (!g_probe.slice_open) return;
  g_probe.slice_open = false;
  const int length = g_probe.length;
  bool going = true;
  for (int depth = length - 1; going && depth >= g_probe.slice_depth; --depth) {
    uint64_t row = kPowersOfTen[length - 1 - depth];
    uint64_t first_block = g_probe.lowest / (10 * row);
    uint64_t last_block = g_probe.highest / (10 * row);
    going = row == 1    ? LastCharacterMeetings(depth, first_block, last_block)
            : row == 10 ? TensMeetings(depth, first_block, last_block)
                        : RowMeetings(depth, row, first_block, last_block);
  }
  if (going && g_probe.slice_depth > 0) going = UnionMeetings();
  if (!going) return;  // a stopped watch keeps nothing
  size_t first = g_probe.lowest / 64;
  std::memset(g_probe.slice_bits + first, 0,
              (g_probe.highest / 64 + 1 - first) * sizeof(uint64_t));
}

// Takes the key of the next record; its characters are known to be digits.
inline void TakeKey(uint64_t key) {
  if (g_probe.have_previous && key <= g_probe.previous_key) return Stop();
  g_probe.have_previous = true;
  g_probe.previous_key = key;
  if (!g_probe.slice_open || key - g_probe.slice_start >= g_probe.span) {
    FinishSlice();
    if (!g_probe.watching) return;
    g_probe.slice_open = true;
    g_probe.slice_start = key / g_probe.span * g_probe.span;
    g_probe.lowest = key - g_probe.slice_start;
  }
  uint64_t offset = key - g_probe.slice_start;
  g_probe.slice_bits[offset >> 6] |= uint64_t{1} << (offset & 63);
  g_probe.highest = offset;
}

}  // namespace

void StartProbe(int length) {
  // Every bitmap is cleared whatever the length, so a run takes the same
  // memory whatever the answer.
  std::memset(g_probe.slice_bits, 0, sizeof g_probe.slice_bits);
  std::memset(g_probe.union_bits, 0, sizeof g_probe.union_bits);
  std::memset(g_probe.events, 0, sizeof g_probe.events);
  g_probe.length = length;
  g_probe.watching = length >= 1 && length <= kLongestProbed;
  g_probe.complete = g_probe.watching;
  g_probe.have_previous = false;
  g_probe.slice_depth = length > 7 ? length - 7 : 0;
  g_probe.span = g_probe.watching ? kPowersOfTen[length - g_probe.slice_depth] : 1;
  g_probe.slice_open = false;
  g_probe.union_open = false;
  g_probe.union_words = 0;
  g_probe.event_count = 0;
}

void ProbeRecord(const DigitString& record) {
  if (!g_probe.watching) return;
  const int length = g_probe.length;
  if (record.length != length) return Stop();
  uint64_t key = 0;
  for (int i = 0; i < length; ++i) {
    auto digit = static_cast<uint8_t>(record.text[i] - '0');
    if (digit > 9) return Stop();
    key = key * 10 + digit;
  }
  TakeKey(key);
}

void ProbeDigitRecords(const uint64_t* keys, size_t count) {
  size_t i = 0;
  while (i < count && g_probe.watching) {
    if (g_probe.slice_open) {
      // The records that stay in the open slice, with its state in
      // registers; the first one that leaves it goes the general way.
      const uint64_t start = g_probe.slice_start;
      const uint64_t span = g_probe.span;
      uint64_t* const bits = g_probe.slice_bits;
      uint64_t previous = g_probe.previous_key;
      uint64_t highest = g_probe.highest;
      for (; i < count; ++i) {
        uint64_t key = keys[i];
        uint64_t offset = key - start;
        if (key <= previous || offset >= span) break;
        bits[offset >> 6] |= uint64_t{1} << (offset & 63);
        previous = key;
        highest = offset;
      }
      g_probe.previous_key = previous;
      g_probe.highest = highest;
      if (i == count) break;
    }
    TakeKey(keys[i++]);
  }
}

bool ProbeLeavesFirstDepth() { return g_probe.length >= kFirstDepthFromFile; }

void StartFirstDepthSlice() {
  std::memset(g_probe.slice_bits, 0, (kSliceTexts / 64 + 1) * sizeof(uint64_t));
}

void ProbeFirstDepthRecord(uint64_t key, uint64_t base) {
  if (!g_probe.complete) return;
  uint64_t text = key - base;  // the slice's texts, from 0
  if (key < base || text >= kSliceTexts) return Stop();
  uint64_t* word = g_probe.slice_bits + (text >> 6);
  uint64_t bit = uint64_t{1} << (text & 63);
  if ((*word & bit) != 0 && !AddEvent(0, key)) return;
  *word |= bit;
}

bool ProbeComplete() {
  if (g_probe.watching) FinishSlice();
  return g_probe.complete;
}

int ProbeEventCount() { return g_probe.event_count; }

ProbeEvent ProbeEventAt(int index) {
  uint64_t event = g_probe.events[index];
  return {static_cast<int>(event >> 48), event & ((uint64_t{1} << 48) - 1)};
}

int ProbeLength() { return g_probe.length; }

}  // namespace codecheck
