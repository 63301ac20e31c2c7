// A ring of blocks between threads: a producer fills the next free block and
// hands it on, each of one or two takers takes the blocks in the order they
// were handed and gives them back, and a block is free again once every
// taker has given it back. A block carries its size and a failure code, so
// that the end of a stream (a block of size 0) and a failure reach the
// takers in their place. A stop ends every wait. The ring holds no thread:
// its users start theirs through the platform (chkio::Platform::StartThread),
// and no platform needs a word of its own here.
//
// Each side wakes the other only when that one waits, so a block handed on
// while both keep pace costs no system call. The lock and the waits are the
// C++ library's, on every system alike; on Windows that asks for a library
// with threads (mingw-w64's POSIX-threads variant, which
// cmake/mingw-w64.cmake names, or MSVC's).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "chkio/platform.h"

namespace chkio {

class BlockRing {
 public:
  static constexpr unsigned kMostBlocks = 8;
  static constexpr unsigned kMostTakers = 2;

  /// Starts the ring afresh over `storage`: `count` blocks (at most
  /// kMostBlocks) of `block_size` bytes, one after another, and `takers`
  /// takers (at most kMostTakers). No thread may be using it.
  void Reset(char* storage, unsigned count, size_t block_size, unsigned takers);

  /// The producer's next block, once it is free; null once stopped.
  char* FreeBlock();
  /// Hands the block of FreeBlock on with `size` bytes and `code`.
  void Hand(size_t size, FailureCode code = 0);
  /// The place (0 to count - 1) of the producer's next block.
  unsigned ProducerSlot() const { return handed_ % count_; }

  /// Waits until `taker` has a block it has not given back, or the ring is
  /// stopped; how many such blocks stand one after another from its next
  /// one to the last of the ring, at most `most`; 0 once stopped with
  /// every block handed taken. A block taken and not given back is taken
  /// again by the next call.
  unsigned Take(unsigned taker, unsigned most);
  /// The next block of `taker`, its size and its code.
  const char* Block(unsigned taker) const { return storage_ + TakerSlot(taker) * block_size_; }
  size_t BlockSize(unsigned taker) const { return sizes_[TakerSlot(taker)]; }
  FailureCode BlockCode(unsigned taker) const { return codes_[TakerSlot(taker)]; }
  unsigned TakerSlot(unsigned taker) const { return given_back_[taker] % count_; }
  /// Gives back the next `count` blocks of `taker`.
  void GiveBack(unsigned taker, unsigned count);

  /// Once `taker` has given back every block handed, runs `then` while no
  /// block can be handed, and returns what it returns.
  bool WhenTakenUp(unsigned taker, bool (*then)());

  /// Ends the waits: FreeBlock gives null, and Take gives 0 once every
  /// block handed is taken.
  void Stop();

 private:
  // The blocks not yet given back by every taker; under the mutex.
  unsigned Busy() const;
  // Unlocks `lock`, then wakes the waiters, if any.
  void Wake(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned waiting_ = 0;                   // threads waiting on `changed_`, under the mutex
  bool stopping_ = false;                  // under the mutex
  unsigned handed_ = 0;                    // blocks handed so far: the producer's, under the mutex
  unsigned given_back_[kMostTakers] = {};  // each taker's own, under the mutex
  char* storage_ = nullptr;
  unsigned count_ = 1;
  size_t block_size_ = 0;
  unsigned takers_ = 1;
  // Each block's size and code: written by the producer before it hands
  // the block on, read by the takers after.
  size_t sizes_[kMostBlocks] = {};
  FailureCode codes_[kMostBlocks] = {};
};

}  // namespace chkio
