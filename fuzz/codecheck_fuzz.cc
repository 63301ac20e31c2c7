// Runs codecheck over arbitrary "input.txt" and "output.txt" bytes, small N
// included. Input: two bytes for the length of "input.txt", "input.txt",
// then "output.txt".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "chkio/platform.h"
#include "codecheck/codecheck.h"
#include "testsupport/memory_platform.h"
#include "fuzz/property.h"

namespace {

using fuzz::Check;

// Counts occurrences that may overlap, because each search resumes one byte after the last start.
// Two markers that share the space between them therefore count as two.
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The low byte comes first: bytes 3 and 1 give 3 + 256 = 259, and the largest length is 65535.
  size_t input_length = data[0] | data[1] << 8;
  if (size < 2 + input_length) return 0;
  testsupport::MemoryPlatform platform;
  platform.files["input.txt"].assign(reinterpret_cast<const char*>(data + 2),
                                     input_length);
  platform.files["output.txt"].assign(
      reinterpret_cast<const char*>(data + 2 + input_length),
      size - 2 - input_length);
  chkio::SetPlatform(&platform);
  // Stays -1 if RunCodecheck returns without ending the program, which the exit code check below
  // then reports.
  int exit_code = -1;
  try {
    codecheck::RunCodecheck();
  } catch (const testsupport::ProgramEnded& ended) {
    exit_code = ended.exit_code;
  }
  // The platform is a local object, so the pointer to it is dropped before it goes out of scope.
  chkio::SetPlatform(nullptr);

  const std::string& report = platform.files["res.txt"];
  Check(exit_code == 0 || exit_code == 106, "exit code");
  if (exit_code == 106) {
    Check(report.empty(), "a malformed number leaves the report empty");
    // Asked with count, since operator[] would itself create the file.
    Check(platform.files.count("output2.txt") == 0, "the work file untouched");
    return 0;
  }
  Check(platform.standard_output.empty(), "nothing on standard output");
  Check(report.size() >= 2 && report.compare(report.size() - 2, 2, "\r\n") == 0,
        "the report ends with a line end");
  // "Обнаружено K ошибок!": K is the number of error lines.
  const std::string found = "\x8E\xA1\xAD\xA0\xE0\xE3\xA6\xA5\xAD\xAE ";
  size_t at = report.find(found);
  // A report without this line skips the comparison, so only a stated count is held to the number
  // of error lines.
  if (at != std::string::npos) {
    long count = std::strtol(report.c_str() + at + found.size(), nullptr, 10);
    Check(count == static_cast<long>(Count(report, " --- ERROR --- ")),
          "the count of error lines");
  }
  // The work file may be absent after a normal end; where it exists, its size has to be a multiple
  // of 11, so 22 bytes pass and 25 fail.
  if (platform.files.count("output2.txt") != 0) {
    Check(platform.files["output2.txt"].size() % 11 == 0, "whole records");
  }
  return 0;
}
