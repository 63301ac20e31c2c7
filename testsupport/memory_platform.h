// A platform held in memory, for running the checkers inside one process:
// files are strings, standard output is captured, an interrupt request is a
// flag, and the end of the program throws ProgramEnded back to the caller.
// A hook before every file operation lets a test change a file behind the
// checker's back, as another process in the directory could.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "chkio/platform.h"

namespace testsupport {

/// Thrown where the program would end.
struct ProgramEnded {
  int exit_code;
};

class MemoryPlatform : public chkio::Platform {
 public:
  std::map<std::string, std::string> files;
  std::string standard_output;
  bool standard_output_is_device = false;
  /// The interrupt flag; a copy of the platform copies its value.
  struct Flag : chkio::InterruptFlagValue {
    Flag() : chkio::InterruptFlagValue(0) {}
    Flag(const Flag& other) : chkio::InterruptFlagValue(other.load()) {}
    Flag& operator=(const Flag& other) {
      store(other.load());
      return *this;
    }
    using chkio::InterruptFlagValue::operator=;
  };
  Flag interrupted;
  size_t read_limit = SIZE_MAX;  // the most bytes one Read returns
  chkio::ClockTime time = {12, 0, 0, 0};
  /// Whether the platform gives threads (real ones) and scratch files.
  bool threads = false;
  bool scratch = false;
  /// The most bytes all files together may hold, scratch files included:
  /// a write beyond it puts what fits and fails with 101, as on a full disk.
  size_t capacity = SIZE_MAX;
  /// The most bytes the scratch files held at once.
  size_t scratch_peak = 0;

  /// Called before every file operation with the number of operations
  /// before it; it may change `files`.
  std::function<void(long)> before_operation;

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
  void JoinThread(Thread thread) override;
  bool IsCharDevice(chkio::Handle handle) override {
    return handle == chkio::kStandardOutput && standard_output_is_device;
  }
  chkio::ClockTime TimeOfDay() override { return time; }
  chkio::InterruptFlagValue* InterruptFlag() override { return &interrupted; }
  [[noreturn]] void Exit(int exit_code) override { throw ProgramEnded{exit_code}; }

 private:
  struct OpenFile {
    std::string name;  // in `files`, or of `scratch_files_` when `scratch`
    size_t place = 0;
    bool scratch = false;
  };
  void Operation();
  std::string& Content(const OpenFile& file);
  // Writes at `place` of `file`, up to the capacity.
  chkio::FailureCode Put(OpenFile& file, size_t place, const char* bytes, size_t size,
                         size_t* put);

  // Held by every operation, for runs with threads; a copy has its own.
  struct Mutex : std::recursive_mutex {
    Mutex() = default;
    Mutex(const Mutex&) : std::recursive_mutex() {}
    Mutex& operator=(const Mutex&) { return *this; }
  };
  Mutex mutex_;
  std::map<std::string, std::string> scratch_files_;
  int scratches_ = 0;

  std::map<chkio::Handle, OpenFile> open_;
  chkio::Handle next_ = 10;
  int temporaries_ = 0;
  long operations_ = 0;
};

/// Runs `body` with `platform` in use (a MemoryPlatform, or a platform that
/// wraps one) and gives the exit code it ended with.
int RunInMemory(chkio::Platform& platform, const std::function<void()>& body);

}  // namespace testsupport
