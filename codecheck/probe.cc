#include "codecheck/probe.h"

#include <array>
#include <cstring>

#include "chkio/digits.h"

namespace codecheck {
namespace {

using chkio::kPowersOfTen;

// The bitmaps of all depths watched, one after another: depth d has
// 10^(L-d-1) bits, at most 11111111 bits in all (L = 8 from depth 0, or
// L = 9 from depth 1). A slice of the depth-0 watch uses the first 10^7.
constexpr size_t kBitmapWords = 11111111 / 64 + kLongestProbed + 1;
static_assert(kSliceTexts / 64 + 1 <= kBitmapWords);

struct ProbeState {
  int length = 0;
  bool watching = false;
  bool complete = false;
  bool have_previous = false;
  uint64_t previous_key = 0;
  uint64_t previous_text = 0;  // the previous record's first characters, as a word
  int event_count = 0;
  uint64_t events[kMostProbeEvents] = {};  // depth << 48 | key
  uint64_t bits[kBitmapWords] = {};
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

// The first depth with a bitmap, for records of `length` characters.
constexpr int FirstWatched(int length) { return length >= kFirstDepthFromFile ? 1 : 0; }

// Where depth d's bitmap begins, for records of `length` characters.
constexpr size_t BitmapOffset(int length, int depth) {
  size_t at = 0;
  for (int d = FirstWatched(length); d < depth; ++d) at += kPowersOfTen[length - d - 1] / 64 + 1;
  return at;
}

// Where the watch stands between records: the last record taken.
struct Cursor {
  bool have_previous;
  uint64_t previous_key;
  uint64_t previous_text;  // its first characters, as a word
};

// Takes one record of `Length` characters, known to be digits: its value
// `key`, its first characters (up to eight) as the word `text`, and their
// digit values as the word `digits`. Every depth's bitmap, size and place
// value is a constant. The cursor is the caller's, so that a run of records
// keeps it in registers rather than in the bitmaps' memory.
template <int Length>
inline void WatchDigits(uint64_t key, uint64_t text, uint64_t digits, Cursor& cursor) {
  constexpr int kFirst = FirstWatched(Length);
  constexpr int kInWord = Length < 8 ? Length : 8;
  // The last character, from the word or, for nine, from the value.
  uint64_t last = Length > 8 ? key % 10 : digits >> (8 * (kInWord - 1)) & 0xFF;
  if (cursor.have_previous) {
    if (key <= cursor.previous_key) return Stop();
    // The groups of every depth beyond the first changed character end.
    // The deepest depth needs no bitmap: two records of one group there
    // differ in their last character, so only the record before can meet
    // this one.
    int changed = text == cursor.previous_text
                      ? Length - 1
                      : chkio::CountTrailingZeros(text ^ cursor.previous_text) / 8;
    if (changed == Length - 1 && !AddEvent(Length - 1, key)) return;
    for (int depth = changed + 1 > kFirst ? changed + 1 : kFirst; depth < Length - 1; ++depth) {
      uint64_t* words = g_probe.bits + BitmapOffset(Length, depth);
      size_t count = kPowersOfTen[Length - depth - 1] / 64 + 1;
      if (count <= 4) {
        for (size_t i = 0; i < count; ++i) words[i] = 0;
      } else {
        std::memset(words, 0, count * sizeof(uint64_t));
      }
    }
  }
  cursor.have_previous = true;
  cursor.previous_key = key;
  cursor.previous_text = text;
  // From the deepest depth up: the characters after position d + 1 form
  // the index of depth d's bitmap, a suffix that grows by one character a
  // depth. Every depth's bit is tested and set first; the meetings, which
  // are rare, are kept afterwards in the same order.
  static constexpr auto kOffsets = [] {
    std::array<size_t, Length> offsets{};
    for (int depth = kFirst; depth < Length; ++depth) offsets[depth] = BitmapOffset(Length, depth);
    return offsets;
  }();
  uint64_t after = last;
  uint32_t met = 0;  // bit d: depth d met an earlier record
#pragma GCC unroll 10
  for (int depth = Length - 2; depth >= kFirst; --depth) {
    uint64_t* word = g_probe.bits + kOffsets[depth] + (after >> 6);
    uint64_t old = *word;
    met |= static_cast<uint32_t>(old >> (after & 63) & 1) << depth;
    *word = old | uint64_t{1} << (after & 63);
    after += (digits >> (8 * depth) & 0xFF) * kPowersOfTen[Length - 1 - depth];
  }
  if (met != 0) {
    for (int depth = Length - 2; depth >= kFirst; --depth) {
      if ((met >> depth & 1) != 0 && !AddEvent(depth, key)) return;
    }
  }
}

// The mask of the characters in a record's first word.
template <int Length>
constexpr uint64_t kFirstWord = Length >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * Length)) - 1;

// The watch of one record of `Length` characters, which may be anything.
template <int Length>
void WatchRecord(const DigitString& record) {
  constexpr int kInWord = Length < 8 ? Length : 8;  // characters in the first word
  if (record.length != Length) return Stop();
  uint64_t chunk;
  std::memcpy(&chunk, record.text, 8);
  uint64_t text = chunk & kFirstWord<Length>;
  uint64_t digits = chkio::DigitBytes(chunk);
  if ((chkio::NotDigitBytes(digits) & kFirstWord<Length>) != 0) return Stop();
  uint64_t key = chkio::DigitsValue(digits, kInWord);
  if constexpr (Length > 8) {
    uint64_t ninth = static_cast<uint8_t>(record.text[8] - '0');
    if (ninth > 9) return Stop();
    key = key * 10 + ninth;
  }
  Cursor cursor{g_probe.have_previous, g_probe.previous_key, g_probe.previous_text};
  WatchDigits<Length>(key, text, digits, cursor);
  g_probe.have_previous = cursor.have_previous;
  g_probe.previous_key = cursor.previous_key;
  g_probe.previous_text = cursor.previous_text;
}

// The watch of a run of records of `Length` digits each (see
// ProbeDigitRecords).
template <int Length>
void WatchDigitRecords(const uint64_t* keys, const uint64_t* texts, size_t count) {
  Cursor cursor{g_probe.have_previous, g_probe.previous_key, g_probe.previous_text};
  for (size_t i = 0; i < count && g_probe.watching; ++i) {
    uint64_t text = texts[i] & kFirstWord<Length>;
    WatchDigits<Length>(keys[i], text, chkio::DigitBytes(text), cursor);
  }
  g_probe.have_previous = cursor.have_previous;
  g_probe.previous_key = cursor.previous_key;
  g_probe.previous_text = cursor.previous_text;
}

using WatchFunction = void (*)(const DigitString&);
constexpr WatchFunction kWatches[kLongestProbed + 1] = {
    nullptr,        WatchRecord<1>, WatchRecord<2>, WatchRecord<3>, WatchRecord<4>,
    WatchRecord<5>, WatchRecord<6>, WatchRecord<7>, WatchRecord<8>, WatchRecord<9>};

using RunWatchFunction = void (*)(const uint64_t*, const uint64_t*, size_t);
constexpr RunWatchFunction kRunWatches[kLongestProbed + 1] = {
    nullptr,           WatchDigitRecords<1>, WatchDigitRecords<2>, WatchDigitRecords<3>,
    WatchDigitRecords<4>, WatchDigitRecords<5>, WatchDigitRecords<6>, WatchDigitRecords<7>,
    WatchDigitRecords<8>, WatchDigitRecords<9>};

}  // namespace

void StartProbe(int length) {
  // Every bitmap is cleared whatever the length, so a run takes the same
  // memory whatever the answer.
  std::memset(g_probe.bits, 0, sizeof g_probe.bits);
  std::memset(g_probe.events, 0, sizeof g_probe.events);
  g_probe.length = length;
  g_probe.watching = length >= 1 && length <= kLongestProbed;
  g_probe.complete = g_probe.watching;
  g_probe.have_previous = false;
  g_probe.event_count = 0;
}

void ProbeRecord(const DigitString& record) {
  if (g_probe.watching) kWatches[g_probe.length](record);
}

void ProbeDigitRecords(const uint64_t* keys, const uint64_t* texts, size_t count) {
  if (g_probe.watching && count > 0) kRunWatches[g_probe.length](keys, texts, count);
}

bool ProbeLeavesFirstDepth() { return g_probe.length >= kFirstDepthFromFile; }

void StartFirstDepthSlice() {
  std::memset(g_probe.bits, 0, (kSliceTexts / 64 + 1) * sizeof(uint64_t));
}

void ProbeFirstDepthRecord(uint64_t key, uint64_t base) {
  if (!g_probe.complete) return;
  uint64_t text = key - base;  // the slice's texts, from 0
  if (key < base || text >= kSliceTexts) return Stop();
  uint64_t* word = g_probe.bits + (text >> 6);
  uint64_t bit = uint64_t{1} << (text & 63);
  if ((*word & bit) != 0 && !AddEvent(0, key)) return;
  *word |= bit;
}

bool ProbeComplete() { return g_probe.complete; }

int ProbeEventCount() { return g_probe.event_count; }

ProbeEvent ProbeEventAt(int index) {
  uint64_t event = g_probe.events[index];
  return {static_cast<int>(event >> 48), event & ((uint64_t{1} << 48) - 1)};
}

int ProbeLength() { return g_probe.length; }

}  // namespace codecheck
