// The watch: the records kept as bits a slice at a time while the answer
// is read, and the meetings found in each slice as it ends.
#include "codecheck/watch.h"

#include <cstring>

#include "chkio/digits.h"
#include "chkio/platform.h"
#include "codecheck/scratch_file.h"

namespace codecheck {
namespace {

using chkio::kPowersOfTen;

// The records are kept a slice at a time: the keys that share their first
// s characters (s = L - 6 for records of seven characters or more, else 0),
// at most 10^6 of them, one bit a key. When the records leave a slice, the
// meetings of every depth from s on lie inside it. Those of depth s - 1 are
// with the earlier slices of its group at that depth, whose bits the near
// union holds, keyed alike; those of depth s - 2 with the earlier slices of
// its group at that depth whose character s - 1 is the slice's own, which
// the far union of that character holds.
constexpr uint64_t kSliceKeys = 1000000;
// Three words more than the keys take, so that a window of 64 bits may
// start at any key of a slice.
constexpr size_t kSliceWords = kSliceKeys / 64 + 3;
// The bits: the open slice, the near union, then the ten far unions, which
// also serve the depth-0 watch from the work file, one slice of its texts.
constexpr size_t kBitWords = 12 * kSliceWords;
static_assert(kSliceTexts / 64 + 1 <= 10 * kSliceWords);

// Records of nine characters or more: the union of a depth d below s - 2
// would take 10^7 bits or more. Given a scratch file, the watch keeps those
// unions there, each slice's at a region of 10^6 bits of its own: the
// region of the slice's first s characters but the one at d, so that the
// slices of one group at depth d that share everything but that character
// share a region, and no region is ever another group's.
constexpr int64_t kRegionBytes = kSliceKeys / 8;
static_assert(kSliceKeys % 64 == 0);
// A region is read, joined and written back this many words at a time.
constexpr size_t kRegionPartWords = 8192;
// The regions of records of ten characters: 10^3 for each of two depths.
constexpr int kMostRegions = 2000;
static_assert((kLongestWatched - 8) * kPowersOfTen[kLongestWatched - 7] <= kMostRegions);

// A union and the group of slices it holds.
struct Union {
  bool open = false;
  uint64_t group = 0;  // the slices' first key divided by its width
  size_t words = 0;    // words of each of its bitmaps that may have bits
};

// The reading thread's, or the watching thread's while the work file is
// written behind (run_state.h).
struct WatchState {
  int length = 0;
  bool watching = false;
  bool complete = false;
  bool have_previous = false;
  uint64_t previous_key = 0;
  int slice_depth = 0;  // s
  uint64_t span = 0;    // keys a slice, 10^(L - s)
  bool slice_open = false;
  uint64_t slice_start = 0;  // the open slice's first key
  uint64_t lowest = 0;       // its first and last records, from its start
  uint64_t highest = 0;
  Union near_union;
  Union far_union;
  bool scratch_room = false;               // whether it took room not yet given to the work file
  int scratch_depths = 0;                  // the depths from 0 on whose unions it holds
  bool region_written[kMostRegions] = {};  // so that an empty one is not read
  int meeting_count = 0;
  uint64_t meetings[kMostMeetings] = {};  // depth << 48 | key
  uint64_t bits[kBitWords] = {};
  uint64_t region_part[kRegionPartWords] = {};
  bool used = false;  // whether the bitmaps may hold bits of a watch before
};

WatchState g_watch;            // all 0 at the start, so its bitmaps take memory only once used
chkio::Handle g_scratch = -1;  // the watch's scratch file, or -1; owned as g_watch is

void Stop() {
  g_watch.watching = false;
  g_watch.complete = false;
}

// Keeps a meeting; false, and the watch incomplete, when there is no room.
bool AddMeeting(int depth, uint64_t key) {
  if (g_watch.meeting_count == kMostMeetings) {
    Stop();
    return false;
  }
  g_watch.meetings[g_watch.meeting_count++] = uint64_t(depth) << 48 | key;
  return true;
}

// Keeps a meeting of `depth` for each bit of `later`, whose bit 0 stands for
// the key `first` of the open slice; false when the watch stopped.
bool AddMeetings(int depth, uint64_t first, uint64_t later) {
  for (; later != 0; later &= later - 1) {
    if (!AddMeeting(depth, g_watch.slice_start + first + chkio::CountTrailingZeros(later))) {
      return false;
    }
  }
  return true;
}

uint64_t LowMask(uint64_t width) { return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1; }

// The 64 bits of the slice from `bit` on, the first one lowest.
uint64_t Window(uint64_t bit) {
  const uint64_t* words = g_watch.bits + bit / 64;
  unsigned shift = bit % 64;
  // Shifted in two steps, so that a shift of 0 takes nothing from the next word.
  return words[0] >> shift | (words[1] << 1) << (63 - shift);
}

// For RowMeetings: the bits of each place of a block's rows so far, and
// those of the row just taken that meet them.
uint64_t g_seen[kSliceKeys / 10 / 64 + 1];
uint64_t g_met[kSliceKeys / 10 / 64 + 1];

// The meetings at the depth whose rows are `row` keys long (at least 64): a
// block of ten rows holds the keys that share every character but the
// depth's, one row a digit there, so a key meets an earlier record when a
// row above its own holds the same place. Blocks from `first_block` to
// `last_block`. A row is taken 64 places at a time, each word shifted by
// the row's own distance from a word's start.
bool RowMeetings(int depth, uint64_t row, uint64_t first_block, uint64_t last_block) {
  const size_t words = static_cast<size_t>((row + 63) / 64);
  const uint64_t last_mask = LowMask(row - (words - 1) * 64);
  for (uint64_t block = first_block; block <= last_block; ++block) {
    for (uint64_t digit = 0; digit < 10; ++digit) {
      uint64_t start = (block * 10 + digit) * row;
      const uint64_t* from = g_watch.bits + start / 64;
      unsigned shift = start % 64;
      // Shifted in two steps, so that a shift of 0 takes nothing from the
      // next word; the last word holds the row's end.
      auto bits_at = [&](size_t w) {
        return from[w] >> shift | (from[w + 1] << 1) << (63 - shift);
      };
      uint64_t any = 0;
      if (digit == 0) {
        for (size_t w = 0; w + 1 < words; ++w) g_seen[w] = bits_at(w);
        g_seen[words - 1] = bits_at(words - 1) & last_mask;
        continue;
      }
      for (size_t w = 0; w + 1 < words; ++w) {
        uint64_t bits = bits_at(w);
        uint64_t met = bits & g_seen[w];
        g_met[w] = met;
        any |= met;
        g_seen[w] |= bits;
      }
      uint64_t last = bits_at(words - 1) & last_mask;
      g_met[words - 1] = last & g_seen[words - 1];
      any |= g_met[words - 1];
      g_seen[words - 1] |= last;
      if (any == 0) continue;
      for (size_t w = 0; w < words; ++w) {
        if (g_met[w] != 0 && !AddMeetings(depth, start + w * 64, g_met[w])) return false;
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
    if (later != 0 && !AddMeetings(depth, block * 10, later)) return false;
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
    if (later_first != 0 && !AddMeetings(depth, block * 100, later_first)) return false;
    if (later_rest != 0 && !AddMeetings(depth, block * 100 + 60, later_rest)) return false;
  }
  return true;
}

// The meetings of the open slice at `depth` with the earlier slices held in
// `bits`, one of the `count` bitmaps from `first` on that `held` keeps for
// a group of `width` keys; the slice then joins them.
bool UnionMeetings(int depth, Union& held, uint64_t width, uint64_t* first, int count,
                   uint64_t* bits) {
  uint64_t group = g_watch.slice_start / width;
  if (!held.open || group != held.group) {
    for (int i = 0; i < count; ++i) {
      std::memset(first + i * kSliceWords, 0, held.words * sizeof(uint64_t));
    }
    held.open = true;
    held.group = group;
    held.words = 0;
  }
  const uint64_t* slice = g_watch.bits;
  size_t last = g_watch.highest / 64;
  for (size_t w = g_watch.lowest / 64; w <= last; ++w) {
    uint64_t met = slice[w] & bits[w];
    if (met != 0 && !AddMeetings(depth, w * 64, met)) return false;
    bits[w] |= slice[w];
  }
  if (last + 1 > held.words) held.words = last + 1;
  return true;
}

// Closes the scratch file, if open; the depths it held stay held.
void CloseWatchScratch() {
  if (g_scratch >= 0) CloseScratch(g_scratch);
  g_scratch = -1;
}

// Ends the use of the scratch file: the depths it held go back to the watch
// from the work file, which finds their meetings anew.
void DropScratch() {
  CloseWatchScratch();
  const int depths = g_watch.scratch_depths;
  g_watch.scratch_depths = 0;
  int kept = 0;
  for (int i = 0; i < g_watch.meeting_count; ++i) {
    if (static_cast<int>(g_watch.meetings[i] >> 48) >= depths) {
      g_watch.meetings[kept++] = g_watch.meetings[i];
    }
  }
  g_watch.meeting_count = kept;
}

// The meetings of the open slice at `depth` with the earlier slices of its
// group at that depth, whose union the scratch file holds; the slice then
// joins them. A failed read or write drops the scratch file.
bool ScratchMeetings(int depth) {
  const int s = g_watch.slice_depth;
  const uint64_t slice = g_watch.slice_start / g_watch.span;  // its first s characters
  const uint64_t below = kPowersOfTen[s - 1 - depth];         // the place of the one at depth
  const int region =
      static_cast<int>(depth * kPowersOfTen[s - 1] + slice / (below * 10) * below + slice % below);
  const int64_t start = region * kRegionBytes;
  // A region not written yet is read as the zeros it holds, without the
  // system's help: it would make and clear pages for the hole.
  const bool written = g_watch.region_written[region];
  g_watch.region_written[region] = true;
  const uint64_t* bits = g_watch.bits;
  uint64_t* part = g_watch.region_part;
  const size_t last = g_watch.highest / 64;
  for (size_t w = g_watch.lowest / 64; w <= last; w += kRegionPartWords) {
    size_t words = last + 1 - w < kRegionPartWords ? last + 1 - w : kRegionPartWords;
    int64_t at = start + static_cast<int64_t>(w * sizeof(uint64_t));
    if (!written) {
      std::memset(part, 0, words * sizeof(uint64_t));
    } else if (!ReadScratch(g_scratch, at, part, words * sizeof(uint64_t))) {
      DropScratch();
      return true;
    }
    for (size_t i = 0; i < words; ++i) {
      uint64_t met = bits[w + i] & part[i];
      if (met != 0 && !AddMeetings(depth, (w + i) * 64, met)) return false;
      part[i] |= bits[w + i];
    }
    if (!WriteScratch(g_scratch, at, part, words * sizeof(uint64_t))) {
      DropScratch();
      return true;
    }
  }
  return true;
}

// Finds the meetings of the open slice and clears it.
void FinishSlice() {
  if (!g_watch.slice_open) return;
  g_watch.slice_open = false;
  const int length = g_watch.length;
  bool going = true;
  for (int depth = length - 1; going && depth >= g_watch.slice_depth; --depth) {
    uint64_t row = kPowersOfTen[length - 1 - depth];
    uint64_t first_block = g_watch.lowest / (10 * row);
    uint64_t last_block = g_watch.highest / (10 * row);
    going = row == 1    ? LastCharacterMeetings(depth, first_block, last_block)
            : row == 10 ? TensMeetings(depth, first_block, last_block)
                        : RowMeetings(depth, row, first_block, last_block);
  }
  const int depth = g_watch.slice_depth;
  const uint64_t span = g_watch.span;
  uint64_t* near_bits = g_watch.bits + kSliceWords;
  uint64_t* far_bits = g_watch.bits + 2 * kSliceWords;
  if (going && depth >= 1) {
    going = UnionMeetings(depth - 1, g_watch.near_union, 10 * span, near_bits, 1, near_bits);
  }
  if (going && depth >= 2) {
    int character = static_cast<int>(g_watch.slice_start / span % 10);  // at s - 1
    going = UnionMeetings(depth - 2, g_watch.far_union, 100 * span, far_bits, 10,
                          far_bits + character * kSliceWords);
  }
  for (int d = g_watch.scratch_depths - 1; going && d >= 0 && g_scratch >= 0; --d) {
    going = ScratchMeetings(d);
  }
  if (!going) return;  // a stopped watch keeps nothing
  size_t first = g_watch.lowest / 64;
  std::memset(g_watch.bits + first, 0, (g_watch.highest / 64 + 1 - first) * sizeof(uint64_t));
}

// Takes the key of the next record; its characters are known to be digits.
inline void TakeKey(uint64_t key) {
  if (g_watch.have_previous && key <= g_watch.previous_key) return Stop();
  g_watch.have_previous = true;
  g_watch.previous_key = key;
  if (!g_watch.slice_open || key - g_watch.slice_start >= g_watch.span) {
    FinishSlice();
    if (!g_watch.watching) return;
    g_watch.slice_open = true;
    g_watch.slice_start = key / g_watch.span * g_watch.span;
    g_watch.lowest = key - g_watch.slice_start;
  }
  uint64_t offset = key - g_watch.slice_start;
  g_watch.bits[offset >> 6] |= uint64_t{1} << (offset & 63);
  g_watch.highest = offset;
}

// The key of a record of `Length` characters (11 bytes from `record` on,
// as the work file holds it) when they are all digits.
template <int Length>
bool DigitKey(const char* record, uint64_t* key) {
  return record[0] == Length &&
         chkio::FixedDigits<Length>(reinterpret_cast<const unsigned char*>(record) + 1, key);
}

// WatchRecords for records of `Length` characters: those that stay in the
// open slice with its state in registers, any other the general way.
template <int Length>
void WatchRecordsOf(const char* records, size_t count) {
  size_t i = 0;
  while (i < count && g_watch.watching) {
    if (g_watch.slice_open) {
      const uint64_t start = g_watch.slice_start;
      const uint64_t span = g_watch.span;
      uint64_t* const bits = g_watch.bits;
      uint64_t previous = g_watch.previous_key;
      uint64_t highest = g_watch.highest;
      for (; i < count; ++i) {
        uint64_t key;
        if (!DigitKey<Length>(records + i * sizeof(DigitString), &key)) break;
        uint64_t offset = key - start;
        if (key <= previous || offset >= span) break;
        bits[offset >> 6] |= uint64_t{1} << (offset & 63);
        previous = key;
        highest = offset;
      }
      g_watch.previous_key = previous;
      g_watch.highest = highest;
      if (i == count) break;
    }
    DigitString record;
    std::memcpy(&record, records + i++ * sizeof record, sizeof record);
    WatchRecord(record);
  }
}

using RecordsWatch = void (*)(const char*, size_t);
constexpr RecordsWatch kRecordsWatches[kLongestWatched + 1] = {
    nullptr,           WatchRecordsOf<1>, WatchRecordsOf<2>, WatchRecordsOf<3>,
    WatchRecordsOf<4>, WatchRecordsOf<5>, WatchRecordsOf<6>, WatchRecordsOf<7>,
    WatchRecordsOf<8>, WatchRecordsOf<9>, WatchRecordsOf<10>};

}  // namespace

void StartWatch(int length) {
  CloseWatchScratch();
  g_watch.scratch_depths = 0;
  g_watch.scratch_room = false;
  std::memset(g_watch.region_written, 0, sizeof g_watch.region_written);
  // The bitmaps start as the program does, all 0, and are cleared only
  // after a watch that may have used them: a run touches no more of them
  // than its answer needs.
  if (g_watch.used) {
    std::memset(g_watch.bits, 0, sizeof g_watch.bits);
    std::memset(g_watch.region_part, 0, sizeof g_watch.region_part);
    std::memset(g_watch.meetings, 0, sizeof g_watch.meetings);
  }
  g_watch.used = length != 0;
  g_watch.length = length;
  g_watch.watching = length >= 1 && length <= kLongestWatched;
  g_watch.complete = g_watch.watching;
  g_watch.have_previous = false;
  g_watch.slice_depth = length > 6 ? length - 6 : 0;
  g_watch.span = g_watch.watching ? kPowersOfTen[length - g_watch.slice_depth] : 1;
  g_watch.slice_open = false;
  g_watch.near_union = Union{};
  g_watch.far_union = Union{};
  g_watch.meeting_count = 0;
}

void OpenWatchScratch() {
  // Only before the first record: the scratch file holds every slice.
  if (g_scratch >= 0 || !g_watch.watching || g_watch.have_previous || DepthsFromWorkFile() == 0) {
    return;
  }
  g_scratch = chkio::CurrentPlatform().OpenScratch(".");
  if (g_scratch >= 0) g_watch.scratch_depths = DepthsFromWorkFile();
  g_watch.scratch_room = g_scratch >= 0;
}

bool GiveWayToWorkFile() {
  // The scratch file may have gone already, when its own write found the
  // disk full: its room is free all the same.
  if (g_scratch >= 0) DropScratch();
  const bool room = g_watch.scratch_room;
  g_watch.scratch_room = false;
  return room;
}

void WatchRecord(const DigitString& record) {
  if (!g_watch.watching) return;
  const int length = g_watch.length;
  if (record.length != length) return Stop();
  uint64_t key = 0;
  for (int i = 0; i < length; ++i) {
    auto digit = static_cast<uint8_t>(record.text[i] - '0');
    if (digit > 9) return Stop();
    key = key * 10 + digit;
  }
  TakeKey(key);
}

void WatchRecords(const char* records, size_t count) {
  if (g_watch.watching) kRecordsWatches[g_watch.length](records, count);
}

int DepthsFromWorkFile() {
  return g_watch.length > 8 ? g_watch.length - 8 - g_watch.scratch_depths : 0;
}

namespace {
// The depth-0 watch from the work file keeps its texts where the far
// unions were: the reading is over.
uint64_t* FirstDepthBits() { return g_watch.bits + 2 * kSliceWords; }
}  // namespace

void StartFirstDepthSlice() {
  std::memset(FirstDepthBits(), 0, (kSliceTexts / 64 + 1) * sizeof(uint64_t));
}

namespace {
template <int Length>
void WatchFromFileOf(const DigitString* records, int32_t count, int depth, uint64_t base,
                     uint64_t (*key_of)(const DigitString& record, int length)) {
  uint64_t* const bits = FirstDepthBits();
  for (int32_t k = 0; k < count && g_watch.complete; ++k) {
    // The records of digits, as the watch of the reading saw them, at
    // once; any other as `key_of` makes its key.
    uint64_t key;
    if (!DigitKey<Length>(reinterpret_cast<const char*>(&records[k]), &key)) {
      key = key_of(records[k], Length);
    }
    uint64_t text = key - base;  // the slice's texts, from 0
    if (key < base || text >= kSliceTexts) return Stop();
    uint64_t* word = bits + (text >> 6);
    uint64_t bit = uint64_t{1} << (text & 63);
    if ((*word & bit) != 0 && !AddMeeting(depth, key)) return;
    *word |= bit;
  }
}
}  // namespace

void WatchFromWorkFile(const DigitString* records, int32_t count, int depth, uint64_t base,
                       uint64_t (*key_of)(const DigitString& record, int length)) {
  if (g_watch.length == 9) return WatchFromFileOf<9>(records, count, depth, base, key_of);
  WatchFromFileOf<10>(records, count, depth, base, key_of);
}

void FinishWatch() {
  if (g_watch.watching) FinishSlice();
  CloseWatchScratch();  // the records are all taken
}

bool WatchSawAll() { return g_watch.complete; }

int MeetingCount() { return g_watch.meeting_count; }

Meeting MeetingAt(int index) {
  uint64_t meeting = g_watch.meetings[index];
  return {static_cast<int>(meeting >> 48), meeting & ((uint64_t{1} << 48) - 1)};
}

int WatchLength() { return g_watch.length; }

}  // namespace codecheck
