// A platform for tests: another platform (the real one unless a test gives
// its own), with a fault injected at one chosen file operation and a clock
// that tells the times a test gives.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "chkio/platform.h"

namespace testsupport {

/// What happens at the chosen operation.
enum class Fault {
  kNone,
  kError,       // the operation fails with the given code and does nothing
  kShortWrite,  // a write takes half of its bytes and reports the short count
  kShortRead,   // a read delivers fewer bytes than the file holds (none, or
                // half of a positioned read)
  kInterrupt,   // an interrupt request arrives; the operation then succeeds
};

/// Kinds of file operation, for counting and for choosing a fault.
enum class Operation {
  kOpenRead, kCreate, kRead, kReadAt, kWrite, kClose, kReplace, kRemove,
  kWriteAt,      // a positioned write (of the scratch file)
  kOpenScratch,  // fails as no scratch file (kError)
  kStartThread,  // fails as no thread (kError)
};

class FaultPlatform : public chkio::Platform {
 public:
  explicit FaultPlatform(chkio::Platform& inner = chkio::RealPlatform())
      : inner_(inner) {}

  /// Fails operation number `index` (counted from 1 over all file
  /// operations) with `fault`; `code` is the failure code for kError.
  void FailAt(long index, Fault fault, chkio::FailureCode code = 0) {
    fail_at_ = index;
    fault_ = fault;
    code_ = code;
    only_ = std::nullopt;
    only_file_ = std::nullopt;
  }

  /// The same, counting only operations of the kind `only`.
  void FailAtOperation(Operation only, long index, Fault fault,
                       chkio::FailureCode code = 0) {
    FailAt(index, fault, code);
    only_ = only;
  }

  /// The same, counting only operations of the kind `only` on `file` (as
  /// operation_files names it): the one way to choose an operation of a
  /// run with threads, whose operations on different files interleave.
  void FailAtOperationOn(Operation only, const std::string& file, long index, Fault fault,
                         chkio::FailureCode code = 0) {
    FailAtOperation(only, index, fault, code);
    only_file_ = file;
  }

  /// Whether the inner platform's threads and scratch files are given to
  /// the program; without them a run's operations come in one order.
  bool threads = false;
  bool scratch = false;

  /// The clock gives these times in turn, then the last one again.
  void SetTimes(std::vector<chkio::ClockTime> times) { times_ = std::move(times); }

  /// File operations performed so far, and their kinds in order.
  long count() const { return count_; }
  const std::vector<Operation>& operations() const { return operations_; }
  /// The file name each operation worked on ("standard output" for it).
  const std::vector<std::string>& operation_files() const { return files_; }
  /// The bytes each read or write was asked for (0 for the others).
  const std::vector<size_t>& operation_sizes() const { return sizes_; }

  chkio::FailureCode OpenRead(const char* name, chkio::Handle* handle) override;
  chkio::FailureCode Create(const char* name, bool read_write,
                            chkio::Handle* handle) override;
  chkio::FailureCode CreateTemporary(const char* prefix, chkio::Handle* handle,
                                     char (&name)[chkio::kNameSize]) override;
  chkio::FailureCode Replace(const char* from, const char* to) override;
  chkio::FailureCode Remove(const char* name) override;
  chkio::FailureCode Read(chkio::Handle handle, void* buffer, size_t size,
                          size_t* got) override;
  chkio::FailureCode ReadAt(chkio::Handle handle, int64_t offset, void* buffer,
                            size_t size, size_t* got) override;
  chkio::FailureCode Write(chkio::Handle handle, const void* buffer,
                           size_t size, size_t* put) override;
  chkio::FailureCode WriteAt(chkio::Handle handle, int64_t offset, const void* buffer,
                             size_t size, size_t* put) override;
  chkio::FailureCode Close(chkio::Handle handle) override;
  chkio::Handle OpenScratch(const char* directory) override;
  bool StartThread(void (*body)(void*), void* context, Thread* thread) override;
  void JoinThread(Thread thread) override { inner_.JoinThread(thread); }
  bool IsCharDevice(chkio::Handle handle) override;
  chkio::ClockTime TimeOfDay() override;
  /// The inner platform's flag: an interrupt fault raises it there.
  chkio::InterruptFlagValue* InterruptFlag() override { return inner_.InterruptFlag(); }
  /// Appends the number of file operations and their kinds (one letter
  /// each: OpenRead, Create, Read, ReadAt, Write, Close, rePlace, Delete,
  /// write at (V), Scratch file, Thread) to
  /// the file set by
  /// RecordCountIn, then ends through the inner platform.
  [[noreturn]] void Exit(int exit_code) override;

  /// Where Exit leaves the count of operations, for a parent process.
  void RecordCountIn(std::string path) { count_file_ = std::move(path); }

  /// The operation that met the fault and its file ("read of output.txt");
  /// empty when the fault was not met.
  const std::string& failed_operation() const { return failed_; }

 private:
  /// Counts an operation on `file`; true when it is the one to fail.
  bool Hit(Operation operation, const std::string& file, size_t size = 0);
  bool Hit(Operation operation, chkio::Handle handle, size_t size = 0);

  chkio::Platform& inner_;
  std::map<chkio::Handle, std::string> open_files_;
  std::vector<std::string> files_;
  std::vector<size_t> sizes_;
  long count_ = 0;
  long fail_at_ = 0;
  long counted_ = 0;  // operations that count towards fail_at_
  std::optional<Operation> only_;
  std::optional<std::string> only_file_;
  std::recursive_mutex mutex_;  // the operations may come from several threads
  Fault fault_ = Fault::kNone;
  chkio::FailureCode code_ = 0;
  std::vector<Operation> operations_;
  std::vector<chkio::ClockTime> times_;
  std::string count_file_;
  std::string failed_;  // the operation that met the fault
  size_t next_time_ = 0;
};

}  // namespace testsupport
