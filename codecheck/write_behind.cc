// Writing behind: two threads that take a file's blocks from a ring
// (chkio/block_ring.h), one writing them and one handing them on, while the
// program reads on.
#include "codecheck/write_behind.h"

#include <atomic>
#include <cstring>

#include "chkio/block_ring.h"

namespace codecheck {
namespace {

// Eight blocks, so that the threads seldom wait for each other.
constexpr unsigned kBlocks = 8;
// The ring's takers: the thread that writes the blocks, the one that
// watches them.
constexpr unsigned kWriter = 0;
constexpr unsigned kWatcher = 1;

// A block is free again when both threads are done with it. The blocks
// stand one after another, so that the writer writes all those it finds
// handed over up to the last one in one write.
struct Behind {  // the ring's counts under its mutex, each block its thread's (run_state.h)
  chkio::BlockRing ring;
  chkio::Platform* platform = nullptr;  // whose threads they are
  chkio::Platform::Thread writer = nullptr;
  chkio::Platform::Thread watcher = nullptr;
  bool running = false;
  size_t block_size = 0;
  std::atomic<bool> failed{false};
  chkio::FailureCode failure = 0;  // the thread's until it has ended
  chkio::Handle handle = -1;
  void (*watch)(const char*, size_t) = nullptr;
  bool (*give_way)() = nullptr;
  char blocks[kBlocks * kBehindBlock];
};

Behind g_behind;

void WatchBlocks(void*) {
  Behind& b = g_behind;
  while (b.ring.Take(kWatcher, 1) > 0) {
    if (!b.failed.load(std::memory_order_relaxed)) b.watch(b.ring.Block(kWatcher), b.block_size);
    b.ring.GiveBack(kWatcher, 1);
  }
}

// After a write that found the disk full: once the watcher has taken
// every block handed over, and while no block is handed, asks give_way to
// make room; true when it did, and the write may go on.
bool MadeRoom() { return g_behind.ring.WhenTakenUp(kWatcher, g_behind.give_way); }

void WriteBlocks(void*) {
  Behind& b = g_behind;
  for (unsigned count; (count = b.ring.Take(kWriter, kBlocks)) > 0;) {
    if (!b.failed.load(std::memory_order_relaxed)) {
      size_t size = count * b.block_size;
      chkio::FailureCode code =
          chkio::WriteMakingRoom(*b.platform, b.handle, b.ring.Block(kWriter), size, MadeRoom);
      if (code != 0) {
        b.failure = code;
        b.failed.store(true, std::memory_order_release);
      }
    }
    b.ring.GiveBack(kWriter, count);
  }
}

}  // namespace

bool StartWriteBehind(chkio::Handle handle, size_t block_size,
                      void (*watch)(const char* block, size_t size), bool (*give_way)()) {
  Behind& b = g_behind;
  if (b.running) return false;
  b.ring.Reset(b.blocks, kBlocks, block_size, 2);
  b.failure = 0;
  b.failed.store(false);
  b.handle = handle;
  b.block_size = block_size;
  b.watch = watch;
  b.give_way = give_way;
  b.platform = &chkio::CurrentPlatform();
  if (!b.platform->StartThread(WriteBlocks, nullptr, &b.writer)) return false;
  if (!b.platform->StartThread(WatchBlocks, nullptr, &b.watcher)) {
    b.ring.Stop();
    b.platform->JoinThread(b.writer);
    return false;
  }
  b.running = true;
  return true;
}

bool WritingBehind() { return g_behind.running; }

void WriteBehind(const char* data) {
  Behind& b = g_behind;
  // The ring is stopped only by FinishWriteBehind, on this thread.
  std::memcpy(b.ring.FreeBlock(), data, b.block_size);
  b.ring.Hand(b.block_size);
}

bool WriteBehindFailed() { return g_behind.failed.load(std::memory_order_acquire); }

chkio::FailureCode FinishWriteBehind() {
  Behind& b = g_behind;
  if (!b.running) return 0;
  b.ring.Stop();
  b.platform->JoinThread(b.writer);
  b.platform->JoinThread(b.watcher);
  b.running = false;
  return b.failure;
}

}  // namespace codecheck
