// A platform held in memory, for fuzzing the checkers in one process: files
// are strings, standard output is captured, and the end of the program
// throws ProgramEnded back to the caller.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "chkio/platform.h"

namespace fuzz {

/// Thrown where the program would end.
struct ProgramEnded {
  int exit_code;
};

class MemoryPlatform : public chkio::Platform {
 public:
  std::map<std::string, std::string> files;
  std::string standard_output;
  size_t read_limit = SIZE_MAX;  // the most bytes one Read returns

  chkio::FailureCode OpenRead(const char* name, chkio::Handle* handle) override;
  chkio::FailureCode Create(const char* name, bool read_write,
                            chkio::Handle* handle) override;
  chkio::FailureCode Read(chkio::Handle handle, void* buffer, size_t size,
                          size_t* got) override;
  chkio::FailureCode ReadAt(chkio::Handle handle, int64_t offset, void* buffer,
                            size_t size, size_t* got) override;
  chkio::FailureCode Write(chkio::Handle handle, const void* buffer,
                           size_t size, size_t* put) override;
  chkio::FailureCode Seek(chkio::Handle handle, int64_t offset) override;
  chkio::FailureCode Close(chkio::Handle handle) override;
  bool IsCharDevice(chkio::Handle) override { return false; }
  chkio::ClockTime TimeOfDay() override { return {12, 0, 0, 0}; }
  [[noreturn]] void Exit(int exit_code) override { throw ProgramEnded{exit_code}; }

 private:
  struct OpenFile {
    std::string name;
    size_t place = 0;
  };
  std::map<chkio::Handle, OpenFile> open_;
  chkio::Handle next_ = 10;
};

}  // namespace fuzz
