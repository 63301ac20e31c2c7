#include "codecheck/write_behind.h"

#if defined(_WIN32)

namespace codecheck {

// Windows builds write in place: a toolchain's threads may not be there.
bool StartWriteBehind(chkio::Handle, char**) { return false; }
bool WritingBehind() { return false; }
void HandOver(char**, size_t) {}
bool WriteBehindFailed() { return false; }
chkio::FailureCode FinishWriteBehind() { return 0; }

}  // namespace codecheck

#else

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace codecheck {
namespace {

// Four blocks: while one is filled, three may wait for or be in the write.
constexpr unsigned kBlocks = 4;

struct Behind {
  std::mutex mutex;
  std::condition_variable changed;
  std::thread thread;
  bool running = false;
  bool stopping = false;        // under the mutex
  unsigned handed = 0;          // blocks handed over, under the mutex
  unsigned written = 0;         // blocks the thread is done with, under the mutex
  size_t sizes[kBlocks] = {};   // of the blocks handed over and not yet written
  std::atomic<bool> failed{false};
  chkio::FailureCode failure = 0;  // the thread's until it has ended
  chkio::Handle handle = -1;
  char blocks[kBlocks][kBehindBlock];

  ~Behind() { FinishWriteBehind(); }
};

Behind g_behind;

void WriteBlocks() {
  Behind& b = g_behind;
  for (;;) {
    unsigned next;
    size_t size;
    {
      std::unique_lock<std::mutex> lock(b.mutex);
      b.changed.wait(lock, [&] { return b.written != b.handed || b.stopping; });
      if (b.written == b.handed) return;  // stopping, and every block written
      next = b.written % kBlocks;
      size = b.sizes[next];
    }
    if (!b.failed.load(std::memory_order_relaxed)) {
      size_t put = 0;
      chkio::FailureCode code = chkio::CurrentPlatform().Write(b.handle, b.blocks[next], size, &put);
      if (code == 0 && put < size) code = 101;
      if (code != 0) {
        b.failure = code;
        b.failed.store(true, std::memory_order_release);
      }
    }
    {
      std::lock_guard<std::mutex> lock(b.mutex);
      ++b.written;
    }
    b.changed.notify_all();
  }
}

}  // namespace

bool StartWriteBehind(chkio::Handle handle, char** block) {
  Behind& b = g_behind;
  if (b.running) return false;
  b.stopping = false;
  b.handed = 0;
  b.written = 0;
  b.failure = 0;
  b.failed.store(false);
  b.handle = handle;
  try {
    b.thread = std::thread(WriteBlocks);
  } catch (const std::system_error&) {
    return false;  // the system gave no thread: the caller writes in place
  }
  b.running = true;
  *block = b.blocks[0];
  return true;
}

bool WritingBehind() { return g_behind.running; }

void HandOver(char** block, size_t size) {
  Behind& b = g_behind;
  std::unique_lock<std::mutex> lock(b.mutex);
  b.sizes[b.handed % kBlocks] = size;
  ++b.handed;
  b.changed.notify_all();
  // The next block is free unless it is the oldest one still in the write.
  b.changed.wait(lock, [&] { return b.handed - b.written < kBlocks; });
  *block = b.blocks[b.handed % kBlocks];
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
  b.thread.join();
  b.running = false;
  return b.failure;
}

}  // namespace codecheck

#endif
