#include "codecheck/write_behind.h"

#if defined(_WIN32)

namespace codecheck {

// Windows builds write in place: a toolchain's threads may not be there.
bool StartWriteBehind(chkio::Handle, size_t, void (*)(const char*, size_t)) { return false; }
bool WritingBehind() { return false; }
void WriteBehind(const char*) {}
bool WriteBehindFailed() { return false; }
chkio::FailureCode FinishWriteBehind() { return 0; }

}  // namespace codecheck

#else

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace codecheck {
namespace {

// Eight blocks, so that the threads seldom wait for each other.
constexpr unsigned kBlocks = 8;

// Two threads take each block: one writes it, the other prepares it; a
// block is free again when both are done with it. The blocks stand one
// after another, so that the writer writes all those it finds handed over
// up to the last one in one write.
struct Behind {
  std::mutex mutex;
  std::condition_variable changed;
  std::thread writer;
  std::thread preparer;
  bool running = false;
  bool stopping = false;        // under the mutex
  unsigned handed = 0;          // blocks handed over, under the mutex
  unsigned written = 0;         // blocks the writer is done with, under the mutex
  unsigned prepared = 0;        // blocks the preparer is done with, under the mutex
  size_t block_size = 0;
  std::atomic<bool> failed{false};
  chkio::FailureCode failure = 0;  // the thread's until it has ended
  chkio::Handle handle = -1;
  void (*prepare)(const char*, size_t) = nullptr;
  char blocks[kBlocks * kBehindBlock];

  char* Block(unsigned index) { return blocks + index % kBlocks * block_size; }

  ~Behind() { FinishWriteBehind(); }
};

Behind g_behind;

// The blocks not yet free.
unsigned Taken(const Behind& b) {
  return b.handed - (b.written < b.prepared ? b.written : b.prepared);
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

void PrepareBlocks() {
  Behind& b = g_behind;
  while (NextBlocks(b.prepared, 1) > 0) {
    if (!b.failed.load(std::memory_order_relaxed)) b.prepare(b.Block(b.prepared), b.block_size);
    Done(b.prepared, 1);
  }
}

void WriteBlocks() {
  Behind& b = g_behind;
  for (unsigned count; (count = NextBlocks(b.written, kBlocks)) > 0;) {
    if (!b.failed.load(std::memory_order_relaxed)) {
      size_t size = count * b.block_size;
      size_t put = 0;
      chkio::FailureCode code =
          chkio::CurrentPlatform().Write(b.handle, b.Block(b.written), size, &put);
      if (code == 0 && put < size) code = 101;
      if (code != 0) {
        b.failure = code;
        b.failed.store(true, std::memory_order_release);
      }
    }
    Done(b.written, count);
  }
}

}  // namespace

bool StartWriteBehind(chkio::Handle handle, size_t block_size,
                      void (*prepare)(const char* block, size_t size)) {
  Behind& b = g_behind;
  if (b.running) return false;
  b.stopping = false;
  b.handed = 0;
  b.written = 0;
  b.prepared = 0;
  b.failure = 0;
  b.failed.store(false);
  b.handle = handle;
  b.block_size = block_size;
  b.prepare = prepare;
  // The threads take no signal, so that an interrupt or a judge's stop
  // reaches the thread that reads, and breaks off a read that waits.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  bool started = false;
  try {
    b.writer = std::thread(WriteBlocks);
    try {
      b.preparer = std::thread(PrepareBlocks);
      started = true;
    } catch (const std::system_error&) {
      {
        std::lock_guard<std::mutex> lock(b.mutex);
        b.stopping = true;
      }
      b.changed.notify_all();
      b.writer.join();
    }
  } catch (const std::system_error&) {
    // The system gave no thread: the caller writes in place.
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  b.running = started;
  return started;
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
  {
    std::lock_guard<std::mutex> lock(b.mutex);
    b.stopping = true;
  }
  b.changed.notify_all();
  b.writer.join();
  b.preparer.join();
  b.running = false;
  return b.failure;
}

}  // namespace codecheck

#endif
