#include "checkjudge/line_ends.h"

#include <cstdint>
#include <cstring>

#include "chkio/digits.h"

namespace checkjudge {
namespace {

constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Fu;
constexpr uint64_t kLfBytes = 0x0A0A0A0A0A0A0A0Au;

// The top bit of each byte of `word` that equals the byte of `pattern`
// there, and no other bit.
uint64_t BytesOf(uint64_t word, uint64_t pattern) {
  uint64_t x = word ^ pattern;  // a matching byte becomes 0
  return ~(((x & kLowBits) + kLowBits) | x | kLowBits);
}

// The top bit of each byte of `word` that is an LF, and no other bit.
uint64_t LfBytes(uint64_t word) { return BytesOf(word, kLfBytes); }

// The bytes one at a time.
size_t ConvertBytes(const char* block, size_t size, unsigned* previous_cr, char* out) {
  // Without branches: a CR is always written and kept only before a bare
  // LF.
  size_t put = 0;
  for (size_t i = 0; i < size; ++i) {
    char c = block[i];
    out[put] = '\r';
    put += static_cast<unsigned>(c == '\n') & (*previous_cr ^ 1u);
    out[put++] = c;
    *previous_cr = c == '\r';
  }
  return put;
}

}  // namespace

bool HasBareLf(const char* block, size_t size, bool after_cr) {
  if (size == 0) return false;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(block);
  if (bytes[0] == '\n' && !after_cr) return true;
  // Every byte against the one before it, 64 at a time: a loop of a fixed
  // count without a branch, which compilers turn into vector instructions
  // (at -O2 too), tested once for the 64.
  constexpr size_t kRun = 64;
  size_t i = 1;
  for (; i + kRun <= size; i += kRun) {
    unsigned char bare = 0;
    for (size_t j = i; j < i + kRun; ++j) bare |= (bytes[j] == '\n') & (bytes[j - 1] != '\r');
    if (bare != 0) return true;
  }
  for (; i < size; ++i) {
    if (bytes[i] == '\n' && bytes[i - 1] != '\r') return true;
  }
  return false;
}

size_t ConvertLineEnds(const char* block, size_t size, bool* after_cr, char* out) {
  // Eight bytes at a time as a little-endian word: a word without an LF is
  // copied whole, one with a single LF is copied in two overlapping
  // stores around the CR it may need (answers are short lines, so nearly
  // every word is one of these), and any other goes a byte at a time. The
  // stores reach no further than twice the bytes read.
  size_t put = 0;
  size_t i = 0;
  unsigned previous_cr = *after_cr ? 1 : 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, block + i, 8);
    uint64_t lf = LfBytes(word);
    if (lf == 0) {
      std::memcpy(out + put, &word, 8);
      put += 8;
    } else if ((lf & (lf - 1)) == 0) {
      int at = chkio::CountTrailingZeros(lf) >> 3;
      // The byte before the LF: the word moved up a byte, with the last
      // byte of the word before below it.
      uint64_t before = ((word << 8) | (previous_cr != 0 ? '\r' : 0)) >> (8 * at) & 0xFF;
      size_t bare = before != '\r' ? 1 : 0;
      uint64_t from_lf = word >> (8 * at);
      std::memcpy(out + put, &word, 8);
      out[put + static_cast<size_t>(at)] = '\r';
      std::memcpy(out + put + static_cast<size_t>(at) + bare, &from_lf, 8);
      put += 8 + bare;
    } else {
      put += ConvertBytes(block + i, 8, &previous_cr, out + put);
      continue;
    }
    previous_cr = (word >> 56) == '\r';
  }
  put += ConvertBytes(block + i, size - i, &previous_cr, out + put);
  *after_cr = previous_cr != 0;
  return put;
}

}  // namespace checkjudge
