// Runs segcheck over arbitrary "input.txt", "output.txt" and argument bytes.
// Input: one byte for the argument's length, the argument, two bytes for
// the length of "input.txt", "input.txt", then "output.txt".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "chkio/platform.h"
#include "testsupport/memory_platform.h"
#include "segcheck/segcheck.h"
#include "fuzz/property.h"

namespace {

using fuzz::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t argument_length = data[0];
  // The 3 counts the argument's length byte and the two length bytes after the argument, which are
  // read only once this holds.
  if (size < 3 + argument_length) return 0;
  std::string argument(reinterpret_cast<const char*>(data + 1), argument_length);
  // Low byte first: the bytes 2 and 1 give 2 + 256 = 258.
  size_t input_length = data[1 + argument_length] | data[2 + argument_length] << 8;
  size_t at = 3 + argument_length;
  if (size < at + input_length) return 0;

  testsupport::MemoryPlatform platform;
  platform.files["input.txt"].assign(reinterpret_cast<const char*>(data + at),
                                     input_length);
  platform.files["output.txt"].assign(
      reinterpret_cast<const char*>(data + at + input_length),
      size - at - input_length);
  chkio::SetPlatform(&platform);
  // Stays -1 unless ProgramEnded brings a real code, so the exit code check also fails for a run
  // that ended no such way.
  int exit_code = -1;
  try {
    // Passed as a C string, so a zero byte in the argument cuts it short there.
    const char* argv[] = {"segcheck", argument.c_str()};
    segcheck::RunSegcheck(2, argv);
  } catch (const testsupport::ProgramEnded& ended) {
    exit_code = ended.exit_code;
  }
  chkio::SetPlatform(nullptr);

  const std::string& out = platform.standard_output;
  Check(exit_code == 0 || exit_code == 106, "exit code");
  // The size is tested first, as size() - 2 would wrap around on a shorter output.
  Check(out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0,
        "the output ends with a line end");
  if (exit_code == 106) {
    Check(out.find("Runtime error 106 at ") != std::string::npos, "the message");
  } else if (out.rfind("Test N ", 0) == 0) {
    Check(out.find("\x92\xA5\xE1\xE2 ") != std::string::npos, "the verdict line");
  }
  return 0;
}
