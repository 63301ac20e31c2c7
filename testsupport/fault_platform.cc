/*
 * Passes platform calls on to an inner platform while recording the counted operations, and makes
 * a chosen one go wrong. A counted call first goes through Hit, which decides whether the fault
 * lands here; the method then fails, shortens the transfer or simply carries on. Opened handles
 * are kept with their names in open_files_, so that a later read or write can be matched and
 * reported by file. One recursive mutex guards these records, since calls may come from several
 * threads.
 */
#include "testsupport/fault_platform.h"

#include <cstdlib>
#include <fstream>

namespace testsupport {

using chkio::FailureCode;
using chkio::Handle;

namespace {

const char* OperationName(Operation operation) {
  switch (operation) {
    case Operation::kOpenRead: return "open";
    case Operation::kCreate: return "create";
    case Operation::kRead: return "read";
    case Operation::kReadAt: return "record read";
    case Operation::kWrite: return "write";
    case Operation::kClose: return "close";
    case Operation::kReplace: return "replacement";
    case Operation::kRemove: return "removal";
    case Operation::kWriteAt: return "write";
    case Operation::kOpenScratch: return "open";
    case Operation::kStartThread: return "start";
  }
  return "?";
}

}  // namespace

// count_ takes in all operations, counted_ only those that pass both filters, and fail_at_ is
// compared with counted_, from 1. With only_ set to kWrite and fail_at_ at 2, the sequence open,
// write, read, write is hit at the last: count_ is then 4 and counted_ 2.
bool FaultPlatform::Hit(Operation operation, const std::string& file, size_t size) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  operations_.push_back(operation);
  files_.push_back(file);
  sizes_.push_back(size);
  ++count_;
  if (only_ && *only_ != operation) return false;
  if (only_file_ && *only_file_ != file) return false;
  if (++counted_ != fail_at_) return false;
  failed_ = std::string(OperationName(operation)) + " of " + file;
  // The flag is raised and the result is still true, but callers act only on error and
  // short-transfer faults, so the operation itself goes through.
  if (fault_ == Fault::kInterrupt) *inner_.InterruptFlag() = 1;
  return fault_ != Fault::kNone;
}

bool FaultPlatform::Hit(Operation operation, Handle handle, size_t size) {
  std::unique_lock<std::recursive_mutex> lock(mutex_);
  auto file = open_files_.find(handle);
  // This calls the other Hit with the mutex still held, which is why the mutex has to be
  // recursive.
  if (handle == chkio::kStandardOutput) return Hit(operation, "standard output", size);
  // The name is copied under the lock, because another thread may erase the entry once it is
  // released.
  std::string name = file == open_files_.end() ? "?" : file->second;
  lock.unlock();
  return Hit(operation, name, size);
}

FailureCode FaultPlatform::OpenRead(const char* name, Handle* handle) {
  if (Hit(Operation::kOpenRead, name) && fault_ == Fault::kError) return code_;
  FailureCode code = inner_.OpenRead(name, handle);
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (code == 0) open_files_[*handle] = name;
  return code;
}

FailureCode FaultPlatform::Create(const char* name, bool read_write,
                                  Handle* handle) {
  if (Hit(Operation::kCreate, name) && fault_ == Fault::kError) return code_;
  FailureCode code = inner_.Create(name, read_write, handle);
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (code == 0) open_files_[*handle] = name;
  return code;
}

FailureCode FaultPlatform::CreateTemporary(const char* prefix, Handle* handle,
                                           char (&name)[chkio::kNameSize]) {
  // The file is recorded by its prefix and a fixed label, not by the name the inner platform
  // picks, so a filter can name it beforehand.
  if (Hit(Operation::kCreate, std::string(prefix) + " (a temporary name)") &&
      fault_ == Fault::kError) {
    return code_;
  }
  FailureCode code = inner_.CreateTemporary(prefix, handle, name);
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (code == 0) open_files_[*handle] = std::string(prefix) + " (a temporary name)";
  return code;
}

FailureCode FaultPlatform::Replace(const char* from, const char* to) {
  if (Hit(Operation::kReplace, to) && fault_ == Fault::kError) return code_;
  FailureCode code = inner_.Replace(from, to);
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  for (auto& [handle, name] : open_files_) {
    if (name.find(" (a temporary name)") != std::string::npos) name = to;
  }
  return code;
}

FailureCode FaultPlatform::Remove(const char* name) {
  if (Hit(Operation::kRemove, name) && fault_ == Fault::kError) return code_;
  return inner_.Remove(name);
}

FailureCode FaultPlatform::Read(Handle handle, void* buffer, size_t size,
                                size_t* got) {
  if (Hit(Operation::kRead, handle, size)) {
    if (fault_ == Fault::kError) return code_;
    // No bytes and no error is what the end of a file looks like, so this fault makes the file
    // seem to end early. ReadAt asks for half the size instead.
    if (fault_ == Fault::kShortRead) {
      *got = 0;
      return 0;
    }
  }
  return inner_.Read(handle, buffer, size, got);
}

FailureCode FaultPlatform::ReadAt(Handle handle, int64_t offset, void* buffer,
                                  size_t size, size_t* got) {
  if (Hit(Operation::kReadAt, handle, size)) {
    if (fault_ == Fault::kError) return code_;
    if (fault_ == Fault::kShortRead) {
      return inner_.ReadAt(handle, offset, buffer, size / 2, got);
    }
  }
  return inner_.ReadAt(handle, offset, buffer, size, got);
}

FailureCode FaultPlatform::Write(Handle handle, const void* buffer,
                                 size_t size, size_t* put) {
  if (Hit(Operation::kWrite, handle, size)) {
    if (fault_ == Fault::kError) return code_;
    if (fault_ == Fault::kShortWrite) {
      return inner_.Write(handle, buffer, size / 2, put);
    }
  }
  return inner_.Write(handle, buffer, size, put);
}

FailureCode FaultPlatform::WriteAt(Handle handle, int64_t offset, const void* buffer,
                                   size_t size, size_t* put) {
  if (Hit(Operation::kWriteAt, handle, size)) {
    if (fault_ == Fault::kError) {
      *put = 0;
      return code_;
    }
    if (fault_ == Fault::kShortWrite) {
      return inner_.WriteAt(handle, offset, buffer, size / 2, put);
    }
  }
  return inner_.WriteAt(handle, offset, buffer, size, put);
}

Handle FaultPlatform::OpenScratch(const char* directory) {
  // Switched off, scratch files are refused before Hit, so the refusal takes no place in the
  // operation count.
  if (!scratch) return -1;
  if (Hit(Operation::kOpenScratch, "the scratch file") && fault_ == Fault::kError) return -1;
  Handle handle = inner_.OpenScratch(directory);
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (handle >= 0) open_files_[handle] = "the scratch file";
  return handle;
}

bool FaultPlatform::StartThread(void (*body)(void*), void* context, Thread* thread) {
  if (!threads) return false;
  if (Hit(Operation::kStartThread, "a thread") && fault_ == Fault::kError) return false;
  return inner_.StartThread(body, context, thread);
}

FailureCode FaultPlatform::Close(Handle handle) {
  // Hit looks the name up by handle, so it has to come before the erase. The erase in turn comes
  // before the close, after which the same handle may be given to a file another thread opens.
  bool hit = Hit(Operation::kClose, handle);
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    open_files_.erase(handle);
  }
  if (hit && fault_ == Fault::kError) {
    inner_.Close(handle);  // the handle is gone either way
    return code_;
  }
  return inner_.Close(handle);
}

bool FaultPlatform::IsCharDevice(Handle handle) {
  return inner_.IsCharDevice(handle);
}

void FaultPlatform::Exit(int exit_code) {
  if (!count_file_.empty()) {
    // The count, then a letter for each operation in order.
    static constexpr char kLetters[] = "OCRAWKPDVST";
    std::ofstream out(count_file_, std::ios::app);
    out << count_ << " ";
    for (Operation operation : operations_) {
      // The enum value is the index, so a new Operation needs its letter at the same place in
      // kLetters.
      out << kLetters[static_cast<int>(operation)];
    }
    out << "\n";
  }
  inner_.Exit(exit_code);
  std::abort();  // not reached
}

chkio::ClockTime FaultPlatform::TimeOfDay() {
  if (times_.empty()) return inner_.TimeOfDay();
  // Each call takes the next time and the last one repeats: two times a and b give a, b, b, b.
  chkio::ClockTime time = times_[next_time_];
  if (next_time_ + 1 < times_.size()) ++next_time_;
  return time;
}

}  // namespace testsupport
