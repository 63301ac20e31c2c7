// Writing behind: two threads that write a file's blocks and hand them on
// while the program reads on, and the ring of blocks between them.
#include "codecheck/write_behind.h"

#if defined(_WIN32)

namespace codecheck {

// Windows builds write in place: a toolchain's threads may not be there.
bool StartWriteBehind(chkio::Handle, size_t, void (*)(const char*, size_t), bool (*)()) {
  return false;
}
bool WritingBehind() { return false; }
void WriteBehind(const char*) {}
bool WriteBehindFailed() { return false; }
chkio::FailureCode FinishWriteBehind() { return 0; }

}  // namespace codecheck

#else

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace codecheck {
namespace {

// Eight blocks, so that the threads seldom wait for each other.
constexpr unsigned kBlocks = 8;

// Two threads take each block: one writes it, the other hands it to the watch; a
// block is free again when both are done with it. The blocks stand one
// after another, so that the writer writes all those it finds handed over
// up to the last one in one write.
struct Behind {  // the counts under the mutex, each block its thread's (run_state.h)
  std::mutex mutex;
  std::condition_variable changed;
  chkio::Platform* platform = nullptr;  // whose threads they are
  chkio::Platform::Thread writer = nullptr;
  chkio::Platform::Thread watcher = nullptr;
  bool running = false;
  bool stopping = false;        // under the mutex
  unsigned handed = 0;          // blocks handed over, under the mutex
  unsigned written = 0;         // blocks the writer is done with, under the mutex
  unsigned watched = 0;        // blocks the watcher is done with, under the mutex
  size_t block_size = 0;
  std::atomic<bool> failed{false};
  chkio::FailureCode failure = 0;  // the thread's until it has ended
  chkio::Handle handle = -1;
  void (*watch)(const char*, size_t) = nullptr;
  bool (*give_way)() = nullptr;
  char blocks[kBlocks * kBehindBlock];

  char* Block(unsigned index) { return blocks + index % kBlocks * block_size; }
};

Behind g_behind;

// The blocks not yet free.
unsigned Taken(const Behind& b) {
  return b.handed - (b.written < b.watched ? b.written : b.watched);
}

// Waits for blocks that `done` counts: how many stand handed over from the
// next one on, up to the last of the ring (at most `most`); 0 when there is
// none and none will come.
unsigned NextBlocks(unsigned& done, unsigned most) {
  Behind& b = g_behind;
  std::unique_lock<std::mutex> lock(b.mutex);
  b.changed.wait(lock, [&] { return done != b.handed || b.stopping; });
  unsigned ready = b.handed - done;  // 0: stopping, and every block taken
  unsigned to_end = kBlocks - done % kBlocks;
  ready = ready < to_end ? ready : to_end;
  return ready < most ? ready : most;
}

// Counts `count` blocks done.
void Done(unsigned& done, unsigned count) {
  Behind& b = g_behind;
  {
    std::lock_guard<std::mutex> lock(b.mutex);
    done += count;
  }
  b.changed.notify_all();
}

void WatchBlocks(void*) {
  Behind& b = g_behind;
  while (NextBlocks(b.watched, 1) > 0) {
    if (!b.failed.load(std::memory_order_relaxed)) b.watch(b.Block(b.watched), b.block_size);
    Done(b.watched, 1);
  }
}

// After a write that found the disk full: once the watcher has taken
// every block handed over, and while no block is handed, asks give_way to
// make room; true when it did, and the write may go on.
bool MadeRoom() {
  Behind& b = g_behind;
  std::unique_lock<std::mutex> lock(b.mutex);
  b.changed.wait(lock, [&] { return b.watched == b.handed; });
  return b.give_way != nullptr && b.give_way();
}

void WriteBlocks(void*) {
  Behind& b = g_behind;
  for (unsigned count; (count = NextBlocks(b.written, kBlocks)) > 0;) {
    if (!b.failed.load(std::memory_order_relaxed)) {
      size_t size = count * b.block_size;
      const char* from = b.Block(b.written);
      chkio::FailureCode code =
          chkio::WriteMakingRoom(*b.platform, b.handle, from, size, MadeRoom);
      if (code != 0) {
        b.failure = code;
        b.failed.store(true, std::memory_order_release);
      }
    }
    Done(b.written, count);
  }
}

// Ends the threads' waits for blocks.
void StopThreads() {
  Behind& b = g_behind;
  {
    std::lock_guard<std::mutex> lock(b.mutex);
    b.stopping = true;
  }
  b.changed.notify_all();
}

}  // namespace

bool StartWriteBehind(chkio::Handle handle, size_t block_size,
                      void (*watch)(const char* block, size_t size), bool (*give_way)()) {
  Behind& b = g_behind;
  if (b.running) return false;
  b.stopping = false;
  b.handed = 0;
  b.written = 0;
  b.watched = 0;
  b.failure = 0;
  b.failed.store(false);
  b.handle = handle;
  b.block_size = block_size;
  b.watch = watch;
  b.give_way = give_way;
  b.platform = &chkio::CurrentPlatform();
  if (!b.platform->StartThread(WriteBlocks, nullptr, &b.writer)) return false;
  if (!b.platform->StartThread(WatchBlocks, nullptr, &b.watcher)) {
    StopThreads();
    b.platform->JoinThread(b.writer);
    return false;
  }
  b.running = true;
  return true;
}

bool WritingBehind() { return g_behind.running; }

void WriteBehind(const char* data) {
  Behind& b = g_behind;
  std::unique_lock<std::mutex> lock(b.mutex);
  // The next block is free unless it is the oldest one still taken.
  b.changed.wait(lock, [&] { return Taken(b) < kBlocks; });
  lock.unlock();
  std::memcpy(b.Block(b.handed), data, b.block_size);
  lock.lock();
  ++b.handed;
  lock.unlock();
  b.changed.notify_all();
}

bool WriteBehindFailed() { return g_behind.failed.load(std::memory_order_acquire); }

chkio::FailureCode FinishWriteBehind() {
  Behind& b = g_behind;
  if (!b.running) return 0;
  StopThreads();
  b.platform->JoinThread(b.writer);
  b.platform->JoinThread(b.watcher);
  b.running = false;
  return b.failure;
}

}  // namespace codecheck

#endif
