#include "testsupport/fault_platform.h"

#include <signal.h>

#include <cstdlib>
#include <fstream>

namespace testsupport {

using chkio::FailureCode;
using chkio::Handle;
using chkio::RealPlatform;

bool FaultPlatform::Hit(Operation operation) {
  operations_.push_back(operation);
  ++count_;
  if (only_ && *only_ != operation) return false;
  if (++counted_ != fail_at_) return false;
  if (fault_ == Fault::kInterrupt) raise(SIGINT);
  return fault_ != Fault::kNone;
}

FailureCode FaultPlatform::OpenRead(const char* name, Handle* handle) {
  if (Hit(Operation::kOpenRead) && fault_ == Fault::kError) return code_;
  return RealPlatform().OpenRead(name, handle);
}

FailureCode FaultPlatform::Create(const char* name, bool read_write,
                                  Handle* handle) {
  if (Hit(Operation::kCreate) && fault_ == Fault::kError) return code_;
  return RealPlatform().Create(name, read_write, handle);
}

FailureCode FaultPlatform::Read(Handle handle, void* buffer, size_t size,
                                size_t* got) {
  if (Hit(Operation::kRead)) {
    if (fault_ == Fault::kError) return code_;
    if (fault_ == Fault::kShortRead) {
      *got = 0;
      return 0;
    }
  }
  return RealPlatform().Read(handle, buffer, size, got);
}

FailureCode FaultPlatform::ReadAt(Handle handle, int64_t offset, void* buffer,
                                  size_t size, size_t* got) {
  if (Hit(Operation::kReadAt)) {
    if (fault_ == Fault::kError) return code_;
    if (fault_ == Fault::kShortRead) {
      return RealPlatform().ReadAt(handle, offset, buffer, size / 2, got);
    }
  }
  return RealPlatform().ReadAt(handle, offset, buffer, size, got);
}

FailureCode FaultPlatform::Write(Handle handle, const void* buffer,
                                 size_t size, size_t* put) {
  if (Hit(Operation::kWrite)) {
    if (fault_ == Fault::kError) return code_;
    if (fault_ == Fault::kShortWrite) {
      return RealPlatform().Write(handle, buffer, size / 2, put);
    }
  }
  return RealPlatform().Write(handle, buffer, size, put);
}

FailureCode FaultPlatform::Seek(Handle handle, int64_t offset) {
  if (Hit(Operation::kSeek) && fault_ == Fault::kError) return code_;
  return RealPlatform().Seek(handle, offset);
}

FailureCode FaultPlatform::Close(Handle handle) {
  if (Hit(Operation::kClose) && fault_ == Fault::kError) {
    RealPlatform().Close(handle);  // the handle is gone either way
    return code_;
  }
  return RealPlatform().Close(handle);
}

bool FaultPlatform::IsCharDevice(Handle handle) {
  return RealPlatform().IsCharDevice(handle);
}

void FaultPlatform::Exit(int exit_code) {
  if (!count_file_.empty()) {
    // The count, then a letter for each operation in order.
    static constexpr char kLetters[] = "OCRAWSK";
    std::ofstream out(count_file_, std::ios::app);
    out << count_ << " ";
    for (Operation operation : operations_) {
      out << kLetters[static_cast<int>(operation)];
    }
    out << "\n";
  }
  RealPlatform().Exit(exit_code);
  std::abort();  // not reached
}

chkio::ClockTime FaultPlatform::TimeOfDay() {
  if (times_.empty()) return RealPlatform().TimeOfDay();
  chkio::ClockTime time = times_[next_time_];
  if (next_time_ + 1 < times_.size()) ++next_time_;
  return time;
}

}  // namespace testsupport
