#include "codecheck/probe.h"

#include <cstring>
#include <type_traits>
#include <utility>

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

// Calls `step` with the depths Length - 2, Length - 3, ... (as many as
// `Depth` holds), each as a compile-time constant. Records of one character
// have no depth to watch.
template <int Length, typename Step, int... Depth>
void DeepestFirst(Step& step, std::integer_sequence<int, Depth...>) {
  (step(std::integral_constant<int, Length - 2 - Depth>{}), ...);
  (void)step;
}

// The watch for records of `Length` characters, so that every depth's
// bitmap, size and place value is a constant.
template <int Length>
void WatchRecord(const DigitString& record) {
  constexpr int kFirst = FirstWatched(Length);
  constexpr int kInWord = Length < 8 ? Length : 8;  // characters in the first word
  if (record.length != Length) return Stop();
  uint64_t chunk;
  std::memcpy(&chunk, record.text, 8);
  constexpr uint64_t kWanted = kInWord == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * kInWord)) - 1;
  uint64_t text = chunk & kWanted;
  uint64_t digits = chkio::DigitBytes(chunk);
  if ((chkio::NotDigitBytes(digits) & kWanted) != 0) return Stop();
  uint64_t key = chkio::DigitsValue(digits, kInWord);
  // The last character, from the word or, for nine, behind it.
  uint64_t last = digits >> (8 * (kInWord - 1)) & 0xFF;
  if constexpr (Length > 8) {
    last = static_cast<uint8_t>(record.text[8] - '0');
    if (last > 9) return Stop();
    key = key * 10 + last;
  }
  if (g_probe.have_previous) {
    if (key <= g_probe.previous_key) return Stop();
    // The groups of every depth beyond the first changed character end.
    // The deepest depth needs no bitmap: two records of one group there
    // differ in their last character, so only the record before can meet
    // this one.
    int changed = text == g_probe.previous_text
                      ? Length - 1
                      : chkio::CountTrailingZeros(text ^ g_probe.previous_text) / 8;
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
  g_probe.have_previous = true;
  g_probe.previous_key = key;
  g_probe.previous_text = text;
  // From the deepest depth up: the characters after position d + 1 form
  // the index of depth d's bitmap, a suffix that grows by one character a
  // depth.
  uint64_t after = last;
  bool stopped = false;
  auto one = [&](auto depth_constant) {
    constexpr int kDepth = decltype(depth_constant)::value;
    if (stopped) return;
    uint64_t* word = g_probe.bits + BitmapOffset(Length, kDepth) + (after >> 6);
    uint64_t bit = uint64_t{1} << (after & 63);
    if ((*word & bit) != 0 && !AddEvent(kDepth, key)) {
      stopped = true;
      return;
    }
    *word |= bit;
    after += (digits >> (8 * kDepth) & 0xFF) * kPowersOfTen[Length - 1 - kDepth];
  };
  // Depths Length - 2 down to kFirst, each with its constants.
  DeepestFirst<Length>(one, std::make_integer_sequence<int, Length - 1 - kFirst>{});
}

using WatchFunction = void (*)(const DigitString&);
constexpr WatchFunction kWatches[kLongestProbed + 1] = {
    nullptr,        WatchRecord<1>, WatchRecord<2>, WatchRecord<3>, WatchRecord<4>,
    WatchRecord<5>, WatchRecord<6>, WatchRecord<7>, WatchRecord<8>, WatchRecord<9>};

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
