// Runs codecheck while "another process" rewrites parts of "output.txt" and
// "output2.txt" between its file operations, as a contestant's program still
// running in the directory could. Whatever the files then hold, the run must
// end with a verdict or a failure code, with its stack and memory bounded,
// and keep every report line written before.
//
// Input: a mode byte (bit 0: a generated answer, else literal files), a
// count of changes (at most 4) and the changes, each
//   3 bytes operation number, 1 byte file (bit 0: output2.txt, else
//   output.txt), 3 bytes offset, 1 byte length, 2 bytes repeat count, then
//   `length` bytes written `repeat` times from the offset, once, at the
//   first operation from that number on at which the file reaches past the
//   offset;
// then, generated: 3 bytes N (below 2000, or with the top bit set up to
// 300000) and 1 byte step (the answer N numbers of one more digit than
// N - 1, ascending by the step); literal: 2 bytes length of
// "input.txt", "input.txt", then "output.txt".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codecheck/codecheck.h"
#include "testsupport/memory_platform.h"
#include "fuzz/property.h"

namespace {

using fuzz::Check;

struct Change {
  bool done = false;
  long operation = 0;
  bool work_file = false;
  size_t offset = 0;
  std::string bytes;
};

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool Has(size_t count) const { return size - at >= count; }
  uint32_t Take(size_t count) {  // little-endian, `count` bytes
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value |= uint32_t{data[at + i]} << (8 * i);
    at += count;
    return value;
  }
};

constexpr size_t kMostChangeBytes = 4 << 20;

// An answer that passes the first three checks: N ascending numbers whose
// largest has one digit more than N - 1.
std::string GeneratedAnswer(uint32_t count, uint32_t step_byte) {
  std::string text;
  uint64_t digits = std::to_string(count == 0 ? -1L : static_cast<long>(count) - 1).size();
  uint64_t low = 1;  // the smallest number of digits + 1 digits
  for (uint64_t i = 0; i < digits; ++i) low *= 10;
  uint64_t high = low * 10;
  uint64_t most_step = count > 1 ? (high - low - 1) / (count - 1) : 1;
  uint64_t step = most_step == 0 ? 1 : 1 + step_byte % most_step;
  for (uint32_t k = 0; k < count; ++k) {
    text += std::to_string(low + k * step);
    text += "\r\n";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  if (!in.Has(2)) return 0;
  bool generated = in.Take(1) & 1;
  size_t change_count = in.Take(1) % 5;
  std::vector<Change> changes;
  size_t change_bytes = 0;
  for (size_t i = 0; i < change_count; ++i) {
    if (!in.Has(10)) return 0;
    Change change;
    change.operation = static_cast<long>(in.Take(3));
    change.work_file = in.Take(1) & 1;
    change.offset = in.Take(3);
    size_t length = in.Take(1);
    size_t repeat = in.Take(2);
    if (!in.Has(length)) return 0;
    std::string unit(reinterpret_cast<const char*>(data + in.at), length);
    in.at += length;
    change_bytes += length * repeat;
    if (change_bytes > kMostChangeBytes) return 0;
    for (size_t r = 0; r < repeat; ++r) change.bytes += unit;
    changes.push_back(std::move(change));
  }

  testsupport::MemoryPlatform platform;
  if (generated) {
    if (!in.Has(4)) return 0;
    // Mostly small answers, which run fast; with the top bit set, up to
    // 300000 lines, enough for the search's on-file paths.
    uint32_t raw = in.Take(3);
    uint32_t count = raw & 0x800000 ? (raw & 0x7FFFFF) % 300001 : raw % 2000;
    uint32_t step = in.Take(1);
    platform.files["input.txt"] = std::to_string(count) + "\r\n";
    platform.files["output.txt"] = GeneratedAnswer(count, step);
  } else {
    if (!in.Has(2)) return 0;
    size_t input_length = in.Take(2);
    if (!in.Has(input_length)) return 0;
    platform.files["input.txt"].assign(reinterpret_cast<const char*>(data + in.at),
                                       input_length);
    in.at += input_length;
    platform.files["output.txt"].assign(reinterpret_cast<const char*>(data + in.at),
                                        size - in.at);
  }
  // Another process writes into the files; it never shortens them.
  platform.before_operation = [&](long operation) {
    for (Change& change : changes) {
      if (change.done || operation < change.operation) continue;
      auto file = platform.files.find(change.work_file ? "output2.txt" : "output.txt");
      if (file == platform.files.end() || file->second.size() <= change.offset) continue;
      std::string& content = file->second;
      if (content.size() < change.offset + change.bytes.size()) {
        content.resize(change.offset + change.bytes.size());
      }
      content.replace(change.offset, change.bytes.size(), change.bytes);
      change.done = true;
    }
  };

  int exit_code = testsupport::RunInMemory(platform, [] { codecheck::RunCodecheck(); });

  Check(exit_code == 0 || exit_code == 106 || exit_code == 100, "exit code");
  const std::string& report = platform.files["res.txt"];
  if (exit_code == 0) {
    Check(platform.standard_output.empty(), "nothing on standard output");
    Check(report.size() >= 2 && report.compare(report.size() - 2, 2, "\r\n") == 0,
          "the report ends with a line end");
  } else {
    Check(platform.standard_output.find("Runtime error ") == 0, "the message");
  }
  return 0;
}
