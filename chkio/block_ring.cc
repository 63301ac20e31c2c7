// The ring of blocks between a producer thread and its takers.
#include "chkio/block_ring.h"

namespace chkio {

void BlockRing::Reset(char* storage, unsigned count, size_t block_size, unsigned takers) {
  std::lock_guard<std::mutex> lock(mutex_);
  storage_ = storage;
  count_ = count;
  block_size_ = block_size;
  takers_ = takers;
  waiting_ = 0;
  stopping_ = false;
  handed_ = 0;
  for (unsigned& given : given_back_) given = 0;
}

unsigned BlockRing::Busy() const {
  // The taker furthest behind; counts that wrap around still subtract right.
  unsigned busy = 0;
  for (unsigned taker = 0; taker < takers_; ++taker) {
    unsigned behind = handed_ - given_back_[taker];
    if (behind > busy) busy = behind;
  }
  return busy;
}

void BlockRing::Wake(std::unique_lock<std::mutex>& lock) {
  // After the unlock, so that a waiter woken does not wait for the mutex.
  bool any = waiting_ > 0;
  lock.unlock();
  if (any) changed_.notify_all();
}

char* BlockRing::FreeBlock() {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiting_;
  changed_.wait(lock, [&] { return stopping_ || Busy() < count_; });
  --waiting_;
  if (stopping_) return nullptr;
  return storage_ + handed_ % count_ * block_size_;
}

void BlockRing::Hand(size_t size, FailureCode code) {
  std::unique_lock<std::mutex> lock(mutex_);
  sizes_[handed_ % count_] = size;
  codes_[handed_ % count_] = code;
  ++handed_;
  Wake(lock);
}

unsigned BlockRing::Take(unsigned taker, unsigned most) {
  std::unique_lock<std::mutex> lock(mutex_);
  unsigned& given = given_back_[taker];
  ++waiting_;
  changed_.wait(lock, [&] { return given != handed_ || stopping_; });
  --waiting_;
  unsigned ready = handed_ - given;  // 0: stopped, and every block taken
  unsigned to_end = count_ - given % count_;
  ready = ready < to_end ? ready : to_end;
  return ready < most ? ready : most;
}

void BlockRing::GiveBack(unsigned taker, unsigned count) {
  std::unique_lock<std::mutex> lock(mutex_);
  given_back_[taker] += count;
  Wake(lock);
}

bool BlockRing::WhenTakenUp(unsigned taker, bool (*then)()) {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiting_;
  changed_.wait(lock, [&] { return given_back_[taker] == handed_; });
  --waiting_;
  return then != nullptr && then();
}

void BlockRing::Stop() {
  std::unique_lock<std::mutex> lock(mutex_);
  stopping_ = true;
  Wake(lock);
}

}  // namespace chkio
