#include "checkjudge/line_ends.h"

#include <cstdint>
#include <cstring>

#include "chkio/digits.h"

namespace checkjudge {
namespace {

constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Fu;
constexpr uint64_t kLfBytes = 0x0A0A0A0A0A0A0A0Au;
constexpr uint64_t kCrBytes = 0x0D0D0D0D0D0D0D0Du;

// The top bit of each byte of `x` that is not 0, and other bits: a byte's
// low seven bits plus 0x7F carry into its top bit unless they are 0.
uint64_t NonZero(uint64_t x) { return ((x & kLowBits) + kLowBits) | x; }

// The top bit of each byte of `word` that equals the byte of `pattern`
// there, and no other bit.
uint64_t BytesOf(uint64_t word, uint64_t pattern) { return ~(NonZero(word ^ pattern) | kLowBits); }

// The top bit of each byte of `word` that is an LF, and no other bit.
uint64_t LfBytes(uint64_t word) { return BytesOf(word, kLfBytes); }

// The top bit of each of the eight bytes from `at` on that is an LF after a
// byte that is no CR, and no other bit; the byte before `at` is read.
uint64_t BareLfBytes(const char* at) {
  uint64_t word;
  uint64_t before;
  std::memcpy(&word, at, 8);
  std::memcpy(&before, at - 1, 8);
  return BytesOf(word, kLfBytes) & NonZero(before ^ kCrBytes);
}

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
  if (block[0] == '\n' && !after_cr) return true;
  size_t i = 1;
#if defined(__GNUC__)
  // Sixteen bytes at a time beside the sixteen one byte before them, four
  // tested at once: GCC and clang compile these vectors to vector
  // instructions (SSE2 on x86-64) whatever the optimisation level.
  typedef unsigned char Bytes __attribute__((vector_size(16)));
  const Bytes lf = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
  const Bytes cr = {13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13};
  for (; i + 64 <= size; i += 64) {
    Bytes bare = {};
    for (size_t k = i; k < i + 64; k += 16) {
      Bytes bytes;
      Bytes before;
      std::memcpy(&bytes, block + k, 16);
      std::memcpy(&before, block + k - 1, 16);
      bare |= reinterpret_cast<Bytes>((bytes == lf) & (before != cr));
    }
    uint64_t words[2];
    std::memcpy(words, &bare, 16);
    if ((words[0] | words[1]) != 0) return true;
  }
#else
  // Eight bytes at a time, each word beside the word one byte before it;
  // four are tested at once.
  for (; i + 32 <= size; i += 32) {
    uint64_t bare = 0;
    for (size_t k = i; k < i + 32; k += 8) bare |= BareLfBytes(block + k);
    if (bare != 0) return true;
  }
#endif
  for (; i + 8 <= size; i += 8) {
    if (BareLfBytes(block + i) != 0) return true;
  }
  for (; i < size; ++i) {
    if (block[i] == '\n' && block[i - 1] != '\r') return true;
  }
  return false;
}

size_t ConvertLineEnds(const char* block, size_t size, bool* after_cr, char* out) {
  // Sixteen bytes a vector where the compiler has vectors (below), and the
  // rest eight bytes at a time as a little-endian word: a word without an LF is
  // copied whole, one with a single LF is copied in two overlapping
  // stores around the CR it may need (answers are short lines, so nearly
  // every word is one of these), and any other goes a byte at a time. The
  // stores reach no further than twice the bytes read.
  size_t put = 0;
  size_t i = 0;
  unsigned previous_cr = *after_cr ? 1 : 0;
#if defined(__GNUC__)
  // Sixteen bytes a vector beside the sixteen one byte before them (so the
  // first byte goes alone): the vector is copied whole, then from each LF
  // that wants a CR on, the block's bytes are copied again one byte further
  // on, after the CR. GCC and clang compile these vectors to vector
  // instructions (SSE2 on x86-64) whatever the optimisation level. A step
  // reads from one byte before it to 31 bytes on, and stores at most 47
  // bytes from where its output begins: within twice the bytes read while
  // 32 are left.
  if (size >= 33) {
    put += ConvertBytes(block, 1, &previous_cr, out);
    i = 1;
    typedef unsigned char Bytes __attribute__((vector_size(16)));
    const Bytes lf = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
    const Bytes cr = {13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13};
    for (; i + 32 <= size; i += 16) {
      Bytes bytes;
      Bytes before;
      std::memcpy(&bytes, block + i, 16);
      std::memcpy(&before, block + i - 1, 16);
      Bytes bare = reinterpret_cast<Bytes>((bytes == lf) & (before != cr));
      uint64_t halves[2];
      std::memcpy(halves, &bare, 16);
      // `to` is where the byte at `i` goes, one further for each CR put.
      char* to = out + put;
      std::memcpy(to, &bytes, 16);
      for (uint64_t lfs = halves[0] & ~kLowBits; lfs != 0; lfs &= lfs - 1) {
        size_t at = static_cast<size_t>(chkio::CountTrailingZeros(lfs) >> 3);
        to[at] = '\r';
        std::memcpy(to + at + 1, block + i + at, 16);
        ++to;
      }
      for (uint64_t lfs = halves[1] & ~kLowBits; lfs != 0; lfs &= lfs - 1) {
        size_t at = 8 + static_cast<size_t>(chkio::CountTrailingZeros(lfs) >> 3);
        to[at] = '\r';
        std::memcpy(to + at + 1, block + i + at, 16);
        ++to;
      }
      put = static_cast<size_t>(to - out) + 16;
    }
    previous_cr = block[i - 1] == '\r';
  }
#endif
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
