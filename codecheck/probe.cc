#include "codecheck/probe.h"

#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

#include "chkio/digits.h"

namespace codecheck {
namespace {

using chkio::kPowersOfTen;

// The bitmaps of all depths, one after another: depth d has 10^(L-d-1) bits,
// at most 11111111 bits in all for L = 8.
constexpr size_t kBitmapWords = 11111111 / 64 + kLongestProbed + 1;

struct ProbeState {
  int length = 0;
  bool watching = false;
  bool complete = false;
  bool have_previous = false;
  uint64_t previous_key = 0;
  uint64_t previous_text = 0;  // the previous record's characters, as a word
  size_t offset[kLongestProbed] = {};  // the first word of each depth's bitmap
  size_t words[kLongestProbed] = {};
  int event_count = 0;
  uint64_t events[kMostProbeEvents] = {};  // depth << 48 | key
  uint64_t bits[kBitmapWords] = {};
};

ProbeState g_probe;

void Stop() {
  g_probe.watching = false;
  g_probe.complete = false;
}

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
  size_t at = 0;
  for (int depth = 0; depth < length && depth < kLongestProbed; ++depth) {
    g_probe.offset[depth] = at;
    g_probe.words[depth] = kPowersOfTen[length - depth - 1] / 64 + 1;
    at += g_probe.words[depth];
  }
}

namespace {

// Where depth d's bitmap begins, for records of `length` characters.
constexpr size_t BitmapOffset(int length, int depth) {
  size_t at = 0;
  for (int d = 0; d < depth; ++d) at += kPowersOfTen[length - d - 1] / 64 + 1;
  return at;
}

// The watch for records of `Length` characters, so that every depth's
// bitmap, size and place value is a constant.
template <int Length>
void WatchRecord(const DigitString& record) {
  if (record.length != Length) return Stop();
  uint64_t chunk;
  std::memcpy(&chunk, record.text, 8);
  constexpr uint64_t kWanted = Length == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * Length)) - 1;
  uint64_t text = chunk & kWanted;
  uint64_t digits = chkio::DigitBytes(chunk);
  if ((chkio::NotDigitBytes(digits) & kWanted) != 0) return Stop();
  uint64_t key = chkio::DigitsValue(digits, Length);
  if (g_probe.have_previous) {
    if (key <= g_probe.previous_key) return Stop();
    // The groups of every depth beyond the first changed character end.
    // The deepest depth needs no bitmap: two records of one group there
    // differ in their last character, so only the record before can meet
    // this one.
    int changed = std::countr_zero(text ^ g_probe.previous_text) / 8;
    if (changed == Length - 1) {
      if (g_probe.event_count == kMostProbeEvents) return Stop();
      g_probe.events[g_probe.event_count++] = uint64_t(Length - 1) << 48 | key;
    }
    for (int depth = changed + 1; depth < Length - 1; ++depth) {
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
  // the index of depth d's bitmap.
  uint64_t after = digits >> (8 * (Length - 1)) & 0xFF;
  [&]<int... Depth>(std::integer_sequence<int, Depth...>) {
    // Depths Length - 2 down to 0, each with its constants.
    bool stopped = false;
    auto one = [&](auto depth_constant) {
      constexpr int kDepth = decltype(depth_constant)::value;
      if (stopped) return;
      uint64_t* word = g_probe.bits + BitmapOffset(Length, kDepth) + (after >> 6);
      uint64_t bit = uint64_t{1} << (after & 63);
      if ((*word & bit) != 0) {
        if (g_probe.event_count == kMostProbeEvents) {
          stopped = true;
          return Stop();
        }
        g_probe.events[g_probe.event_count++] = uint64_t(kDepth) << 48 | key;
      }
      *word |= bit;
      after += (digits >> (8 * kDepth) & 0xFF) * kPowersOfTen[Length - 1 - kDepth];
    };
    (one(std::integral_constant<int, Length - 2 - Depth>{}), ...);
    (void)one;  // records of one character have no depth to watch
  }(std::make_integer_sequence<int, Length - 1>{});
}

using WatchFunction = void (*)(const DigitString&);
constexpr WatchFunction kWatches[kLongestProbed + 1] = {
    nullptr,        WatchRecord<1>, WatchRecord<2>, WatchRecord<3>, WatchRecord<4>,
    WatchRecord<5>, WatchRecord<6>, WatchRecord<7>, WatchRecord<8>};

}  // namespace

void ProbeRecord(const DigitString& record) {
  if (g_probe.watching) kWatches[g_probe.length](record);
}

bool ProbeComplete() { return g_probe.complete; }

int ProbeEventCount() { return g_probe.event_count; }

ProbeEvent ProbeEventAt(int index) {
  uint64_t event = g_probe.events[index];
  return {static_cast<int>(event >> 48), event & ((uint64_t{1} << 48) - 1)};
}

int ProbeLength() { return g_probe.length; }

}  // namespace codecheck
