// A fault at every file operation of a run: each checker is run once as it
// is, on the in-memory platform, counting its file operations, then again
// for every operation and every failure that operation can meet. Every such run must end with the
// failure's exit code and message, keep a prefix of the good report (ending
// where a statement ended, unless the report's own write failed), and leave
// the input files as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chkio/cp866.h"
#include "chkio/failure.h"
#include "chkio/platform.h"
#include "codecheck/codecheck.h"
#include "codecheck/digit_string.h"
#include "codecheck/sites.h"
#include "segcheck/segcheck.h"
#include "segcheck/sites.h"
#include "testsupport/fault_platform.h"
#include "testsupport/files.h"
#include "testsupport/memory_platform.h"
#include "testsupport/report_text.h"

namespace {

using testsupport::Fault;

struct Scenario {
  const char* name;
  bool codecheck;  // otherwise segcheck
  std::string argument;
  std::string input;
  std::string output;
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

// How one run of a checker ended, on the in-memory platform.
struct CheckerRun {
  int exit_code = -1;
  std::string output;  // standard output
  std::string report;  // res.txt for codecheck, standard output for segcheck
  testsupport::MemoryPlatform files;
};

// Runs a checker in this process on `platform`, which wraps the in-memory
// files of `run`.
void RunChecker(const Scenario& scenario, testsupport::FaultPlatform& platform, CheckerRun& run) {
  platform.SetTimes({{10, 0, 0, 0}});  // the same elapsed time each run
  run.exit_code = testsupport::RunInMemory(platform, [&] {
    if (scenario.codecheck) codecheck::RunCodecheck();
    const char* argv[] = {"segcheck", scenario.argument.c_str()};
    segcheck::RunSegcheck(2, argv);
  });
  run.output = run.files.standard_output;
  run.report = scenario.codecheck ? run.files.files["res.txt"] : run.output;
}

// A fresh run of `scenario`, with a fault (or none) set on the platform by
// `arrange`; gives the run and the platform's record of operations.
CheckerRun RunWith(const Scenario& scenario,
            const std::function<void(testsupport::FaultPlatform&)>& arrange,
            testsupport::FaultPlatform** used = nullptr) {
  CheckerRun run;
  run.files.files["input.txt"] = scenario.input;
  run.files.files["output.txt"] = scenario.output;
  static std::unique_ptr<testsupport::FaultPlatform> platform;
  platform = std::make_unique<testsupport::FaultPlatform>(run.files);
  arrange(*platform);
  RunChecker(scenario, *platform, run);
  if (used != nullptr) *used = platform.get();
  return run;
}

// Letters for the kinds of operation, as the failures below are chosen.
char Letter(testsupport::Operation operation) {
  return "OCRAWKPDVST"[static_cast<int>(operation)];
}

// Where the statements of a report end: after every line, and after the
// parts of a line that are written on their own.
std::set<size_t> StatementEnds(const std::string& report) {
  const std::string test(chkio::Cp866(u8"Тест "));
  const std::string mark = std::string("\x07") + std::string(chkio::Cp866(u8"НЕ "));
  const std::string error = " --- ERROR --- ";
  std::set<size_t> ends = {0};
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find("\r\n", start);
    end = end == std::string::npos ? report.size() : end + 2;
    std::string line = report.substr(start, end - start);
    if (line.rfind(error, 0) == 0) {
      ends.insert(start + error.size());
      size_t space = line.find(' ', error.size());
      if (space + 1 < line.size() - 2) ends.insert(start + space + 1);
    }
    if (line.rfind(test, 0) == 0) {
      ends.insert(start + test.size());
      if (line.compare(test.size(), mark.size(), mark) == 0) {
        ends.insert(start + test.size() + mark.size());
      }
    }
    ends.insert(end);
    start = end;
  }
  return ends;
}

// The failures an operation can meet, with the exit code each must give.
std::vector<std::tuple<Fault, chkio::FailureCode, int>> FaultsFor(char operation) {
  // The removal of a temporary name at the end reports nothing: the run
  // ends as it was ending.
  if (operation == 'D') return {};
  std::vector<std::tuple<Fault, chkio::FailureCode, int>> faults = {
      {Fault::kError, 5, 5}, {Fault::kError, 162, 162}};
  if (operation == 'W') faults.push_back({Fault::kShortWrite, 0, 101});
  if (operation == 'A') faults.push_back({Fault::kShortRead, 0, 100});
  return faults;
}

class FaultInjectionTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(FaultInjectionTest, EveryFailedOperationEndsTheRunCleanly) {
  const Scenario& scenario = GetParam();
  testsupport::FaultPlatform* counting = nullptr;
  CheckerRun good = RunWith(scenario, [](testsupport::FaultPlatform&) {}, &counting);
  ASSERT_EQ(good.exit_code, 0);
  std::string operations;
  for (testsupport::Operation operation : counting->operations()) operations += Letter(operation);
  const std::vector<std::string> files = counting->operation_files();  // the next run replaces it
  long count = static_cast<long>(operations.size());
  ASSERT_GT(count, 0);
  std::set<size_t> ends = StatementEnds(good.report);

  const std::regex& message = testsupport::RuntimeErrorMessage();
  int runs = 0;
  for (long k = 1; k <= count; ++k) {
    char operation = operations[static_cast<size_t>(k - 1)];
    for (const auto& [fault, code, exit_code] : FaultsFor(operation)) {
      CheckerRun result = RunWith(scenario, [&, fault = fault, code = code](auto& platform) {
        platform.FailAt(k, fault, code);
      });
      std::string what = "operation " + std::to_string(k) + " (" + operation +
                         "), fault " + std::to_string(static_cast<int>(fault)) +
                         " code " + std::to_string(code);
      ++runs;
      if (fault == Fault::kShortRead && result.exit_code == 0) {
        // A read ahead that came back short but held every record needed
        // is no failure: the run is the good one.
        EXPECT_EQ(result.report, good.report) << what;
        continue;
      }
      if (operation == 'C' && files[static_cast<size_t>(k - 1)] == "output2.txt (a temporary name)" &&
          (code == 5 || good.files.files.count("output2.txt") == 0)) {
        // A refused temporary name: the work file is made in place. A
        // failure to make it counts only once the checks before it have
        // passed. Either way the run is the good one.
        EXPECT_EQ(result.exit_code, 0) << what;
        EXPECT_EQ(result.report, good.report) << what;
        EXPECT_EQ(result.files.files.count("output2.txt"), good.files.files.count("output2.txt"))
            << what;
        if (good.files.files.count("output2.txt") != 0) {
          EXPECT_EQ(result.files.files["output2.txt"], good.files.files.at("output2.txt")) << what;
        }
        continue;
      }
      EXPECT_EQ(result.exit_code, exit_code) << what;
      std::smatch match;
      ASSERT_TRUE(std::regex_search(result.output, match, message))
          << what << ": " << result.output;
      EXPECT_EQ(std::stoi(match[1]), exit_code) << what;

      std::string report = result.report;
      if (!scenario.codecheck) report = report.substr(0, match.position(0));
      EXPECT_EQ(good.report.compare(0, report.size(), report), 0)
          << what << ": the report is no prefix of the good one";
      bool report_write = operation == 'W';
      if (!report_write) {
        EXPECT_TRUE(ends.count(report.size())) << what << ": cut inside a statement";
      }
      EXPECT_EQ(result.files.files["input.txt"], scenario.input) << what;
      EXPECT_EQ(result.files.files["output.txt"], scenario.output) << what;
    }
  }
  RecordProperty("fault_runs", runs);
  std::printf("%s: %ld operations, %d runs with a fault\n", scenario.name, count, runs);
}

using testsupport::Lines;

// A directory that takes no new name, as a read-only one: every temporary
// name is refused (5), and only a file already there can be created anew.
class ReadOnlyDirectory : public testsupport::MemoryPlatform {
 public:
  chkio::FailureCode Create(const char* name, bool read_write,
                            chkio::Handle* handle) override {
    if (files.count(name) == 0) return 5;
    return MemoryPlatform::Create(name, read_write, handle);
  }
  chkio::FailureCode CreateTemporary(const char*, chkio::Handle*,
                                     char (&)[chkio::kNameSize]) override {
    return 5;
  }
};

// When the work file cannot be made, the run goes as far as the checks go
// before the work file is made: with a refused temporary name it makes the
// work file in place, and any other failure ends the run after the count
// and increase lines, at the place where the work file is made.
TEST(WorkFileFailure, CountsWhereTheWorkFileIsMade) {
  const std::string input = "10\r\n";
  const std::string answer = Lines({0, 19, 28, 37, 46, 55, 64, 73, 82, 91});
  const std::string coinciding = Lines({0, 1, 28, 37, 46, 55, 64, 73, 82, 91});
  const std::string two_lines = std::string(chkio::Cp866(u8"Число строк файла совпадает с требуемым.\r\n")) +
                                std::string(chkio::Cp866(u8"Условие монотонности не нарушено.\r\n"));
  // The good runs, for their reports and work files.
  auto good = [&](const std::string& output) {
    CheckerRun run;
    run.files.files = {{"input.txt", input}, {"output.txt", output}};
    testsupport::FaultPlatform platform(run.files);
    RunChecker({"good", true, "", input, output}, platform, run);
    return run;
  };
  const CheckerRun passes = good(answer), fails = good(coinciding);
  struct Case {
    const char* what;
    std::string output;
    bool read_only;               // a read-only directory
    bool work_file_there;         // output2.txt there, writable
    chkio::FailureCode temporary;  // else the create of the temporary name fails so
    int exit_code;
    const CheckerRun* like;       // the good run it matches, or none
  } cases[] = {
      {"read-only, output2.txt there", answer, true, true, 0, 0, &passes},
      {"read-only, output2.txt there, coincidences", coinciding, true, true, 0, 0, &fails},
      {"read-only, no output2.txt", answer, true, false, 0, 5, nullptr},
      {"read-only file system", answer, false, true, 150, 0, &passes},
      {"too many open files", answer, false, true, 4, 4, nullptr},
      {"a device error", coinciding, false, false, 162, 162, nullptr},
  };
  for (const Case& c : cases) {
    CheckerRun run;
    ReadOnlyDirectory read_only;
    testsupport::MemoryPlatform& files = c.read_only ? read_only : run.files;
    files.files = {{"input.txt", input}, {"output.txt", c.output}, {"res.txt", "old"}};
    if (c.work_file_there) files.files["output2.txt"] = "an old work file";
    testsupport::FaultPlatform platform(files);
    if (c.temporary != 0) platform.FailAtOperation(testsupport::Operation::kCreate, 2,
                                                   Fault::kError, c.temporary);
    platform.SetTimes({{10, 0, 0, 0}});
    run.exit_code = testsupport::RunInMemory(platform, [] { codecheck::RunCodecheck(); });
    EXPECT_EQ(run.exit_code, c.exit_code) << c.what;
    if (c.like != nullptr) {
      EXPECT_EQ(files.files["res.txt"], c.like->files.files.at("res.txt")) << c.what;
      EXPECT_EQ(files.files["output2.txt"], c.like->files.files.at("output2.txt")) << c.what;
      EXPECT_EQ(files.standard_output, "") << c.what;
    } else {
      EXPECT_EQ(files.files["res.txt"], two_lines) << c.what;
      // The place where the work file is made, as before.
      EXPECT_EQ(files.standard_output, "Runtime error " +
                                           std::string(c.exit_code < 10 ? "00" : "") +
                                           std::to_string(c.exit_code) + " at 7DA4:0064.\r\n")
          << c.what;
      EXPECT_EQ(files.files.count("output2.txt"), c.work_file_there ? 1u : 0u) << c.what;
    }
  }
}

// The threaded run and the scratch file, through the platform's threads
// and scratch files: a fault at an operation of the threaded run ends it as
// the same fault ends the run in place, and the scratch file, whatever
// becomes of it, gives the results of a run without one.

// A run on the in-memory platform, with threads and a scratch file where
// `threads` and `scratch` give them, and `arrange` choosing a fault.
struct PlatformRun {
  int exit_code = -1;
  std::string output;
  std::string report;
  std::string work;  // output2.txt, or "(none)"
  size_t scratch_peak = 0;
  std::vector<testsupport::Operation> operations;
  std::vector<std::string> files;
  std::string failed;
};

PlatformRun RunOn(const std::string& input, const std::string& output, bool threads,
                  bool scratch, const std::function<void(testsupport::FaultPlatform&,
                                                         testsupport::MemoryPlatform&)>& arrange) {
  testsupport::MemoryPlatform files;
  files.files = {{"input.txt", input}, {"output.txt", output}};
  files.threads = threads;
  files.scratch = scratch;
  testsupport::FaultPlatform platform(files);
  platform.threads = threads;
  platform.scratch = scratch;
  platform.SetTimes({{10, 0, 0, 0}});
  arrange(platform, files);
  PlatformRun run;
  run.exit_code = testsupport::RunInMemory(platform, [] { codecheck::RunCodecheck(); });
  run.output = files.standard_output;
  run.report = files.files["res.txt"];
  run.work = files.files.count("output2.txt") != 0 ? files.files["output2.txt"] : "(none)";
  run.scratch_peak = files.scratch_peak;
  run.operations = platform.operations();
  run.files = platform.operation_files();
  run.failed = platform.failed_operation();
  return run;
}

void ExpectSameRun(const PlatformRun& run, const PlatformRun& like, const std::string& what) {
  EXPECT_EQ(run.exit_code, like.exit_code) << what;
  EXPECT_EQ(run.output, like.output) << what;
  EXPECT_TRUE(run.report == like.report) << what << ": the reports differ";
  EXPECT_TRUE(run.work == like.work) << what << ": the work files differ";
}

TEST(ThreadedRun, AFaultEndsItAsTheSameFaultEndsTheRunInPlace) {
  // Six-character records, several blocks of them written behind, and a
  // few coincidences for the report.
  std::vector<long> numbers;
  for (long i = 0; i < 40000; ++i) numbers.push_back(100000 + i * 7 + (i % 500 == 0));
  const std::string input = "40000\r\n", output = Lines(numbers);
  auto none = [](testsupport::FaultPlatform&, testsupport::MemoryPlatform&) {};
  const PlatformRun in_place = RunOn(input, output, false, false, none);
  const PlatformRun threaded = RunOn(input, output, true, false, none);
  ASSERT_EQ(in_place.exit_code, 0);
  ExpectSameRun(threaded, in_place, "no fault");
  // Every operation of the threaded run by what it is: its kind, its file
  // and how many of that kind on that file came before it.
  std::map<std::pair<testsupport::Operation, std::string>, long> counts;
  for (size_t i = 0; i < threaded.operations.size(); ++i) {
    ++counts[{threaded.operations[i], threaded.files[i]}];
  }
  ASSERT_EQ(counts.count({testsupport::Operation::kStartThread, "a thread"}), 1u);
  int runs = 0;
  for (const auto& [operation, count] : counts) {
    const auto& [kind, file] = operation;
    char letter = Letter(kind);
    if (letter == 'D') continue;  // a removal reports nothing
    for (long k = 1; k <= count; ++k) {
      std::vector<std::pair<Fault, chkio::FailureCode>> faults = {{Fault::kError, 162}};
      if (letter == 'W') faults.push_back({Fault::kShortWrite, 0});
      for (const auto& [fault, code] : faults) {
        auto arrange = [&, kind = kind, file = file, fault = fault, code = code](
                           testsupport::FaultPlatform& platform, testsupport::MemoryPlatform&) {
          platform.FailAtOperationOn(kind, file, k, fault, code);
        };
        std::string what = std::string(1, letter) + " " + file + " #" + std::to_string(k) +
                           " fault " + std::to_string(static_cast<int>(fault));
        PlatformRun run = RunOn(input, output, true, false, arrange);
        ++runs;
        if (kind == testsupport::Operation::kStartThread) {
          ExpectSameRun(run, in_place, what);  // no thread: the run in place
          continue;
        }
        if (kind == testsupport::Operation::kWrite && file == "output2.txt (a temporary name)") {
          // The writer gathers the blocks it finds into one write, so its
          // writes are not those of the run in place, nor as many each
          // time: the failure is the fault's, where the record that filled
          // the block was written; a write that did not come this time
          // leaves the good run.
          if (run.failed.empty() && k > 1) {
            ExpectSameRun(run, in_place, what);
            continue;
          }
          EXPECT_EQ(run.exit_code, code == 0 ? 101 : code) << what;
          EXPECT_EQ(run.output, "Runtime error " + std::to_string(run.exit_code) +
                                    " at 7DA4:007C.\r\n") << what;
          EXPECT_TRUE(run.report.empty()) << what;
          EXPECT_EQ(run.work, "(none)") << what;
          continue;
        }
        ExpectSameRun(run, RunOn(input, output, false, false, arrange), what);
      }
    }
  }
  std::printf("threaded run: %zu operations, %d runs with a fault\n",
              threaded.operations.size(), runs);
}

// An answer of 10^7 + 1 code words and one number more that meets a code
// word at the first character: records of nine characters, whose first
// depth the watch keeps in a scratch file where the platform gives one.
const std::string& LongAnswer() {
  static const std::string text = [] {
    std::string out;
    out.reserve(110000000);
    char line[16];
    for (long i = 0; i < 10000000; ++i) {
      int sum = 0;
      for (long n = i; n > 0; n /= 10) sum += static_cast<int>(n % 10);
      int size = std::snprintf(line, sizeof line, "%ld\r\n", i * 10 + (10 - sum % 10) % 10);
      out.append(line, static_cast<size_t>(size));
    }
    out += "100000019\r\n";  // and 000000019 (i = 1)
    return out;
  }();
  return text;
}

TEST(ScratchFile, WhateverBecomesOfItTheResultsAreThoseWithoutIt) {
  const std::string input = "10000001\r\n";
  auto none = [](testsupport::FaultPlatform&, testsupport::MemoryPlatform&) {};
  const PlatformRun without = RunOn(input, LongAnswer(), false, false, none);
  ASSERT_EQ(without.exit_code, 0);
  ASSERT_NE(without.report.find(" --- ERROR --- 000000019 100000019 \r\n"), std::string::npos);
  const PlatformRun with = RunOn(input, LongAnswer(), false, true, none);
  ExpectSameRun(with, without, "a scratch file");
  ASSERT_GT(with.scratch_peak, 0u);
  long scratch_writes = 0, scratch_reads = 0;
  for (size_t i = 0; i < with.operations.size(); ++i) {
    if (with.files[i] != "the scratch file") continue;
    scratch_writes += with.operations[i] == testsupport::Operation::kWriteAt;
    scratch_reads += with.operations[i] == testsupport::Operation::kReadAt;
  }
  ASSERT_EQ(scratch_reads, 1);  // the region of the last slice, which the first one wrote
  // The room of every file but the scratch file: a disk with less room
  // than that and the scratch file's fails however it is used.
  const size_t needed = input.size() + LongAnswer().size() + without.work.size() +
                        without.report.size();
  using testsupport::Operation;
  struct Case {
    const char* what;
    bool threads;
    Operation operation;  // with a fault of `fault` at the `index`-th on the scratch file
    long index;
    Fault fault;
    size_t room;  // the disk's room above `needed`
  } cases[] = {
      {"on threads", true, Operation::kOpenRead, 0, Fault::kNone, SIZE_MAX},
      {"none given", true, Operation::kOpenScratch, 1, Fault::kError, SIZE_MAX},
      {"the first write refused", false, Operation::kWriteAt, 1, Fault::kError, SIZE_MAX},
      {"a later write short, on threads", true, Operation::kWriteAt, scratch_writes / 2,
       Fault::kShortWrite, SIZE_MAX},
      {"the last write refused", false, Operation::kWriteAt, scratch_writes, Fault::kError,
       SIZE_MAX},
      {"the read refused, on threads", true, Operation::kReadAt, 1, Fault::kError, SIZE_MAX},
      {"the read short", false, Operation::kReadAt, 1, Fault::kShortRead, SIZE_MAX},
      {"a full disk", false, Operation::kOpenRead, 0, Fault::kNone, 4096},
      {"a full disk, on threads", true, Operation::kOpenRead, 0, Fault::kNone, 4096},
      {"a disk the scratch file fills", true, Operation::kOpenRead, 0, Fault::kNone,
       with.scratch_peak / 2},
  };
  for (const Case& c : cases) {
    PlatformRun run = RunOn(input, LongAnswer(), c.threads, true,
                            [&](testsupport::FaultPlatform& platform,
                                testsupport::MemoryPlatform& files) {
                              if (c.fault != Fault::kNone) {
                                platform.FailAtOperationOn(c.operation, "the scratch file",
                                                           c.index, c.fault, 162);
                              }
                              if (c.room != SIZE_MAX) files.capacity = needed + c.room;
                            });
    ExpectSameRun(run, without, c.what);
    if (c.fault != Fault::kNone) {
      EXPECT_NE(run.failed, "") << c.what << ": no fault met";
    }
  }
  // With no room for the work file itself, the run fails as it fails
  // without a scratch file.
  auto full = [&](testsupport::FaultPlatform&, testsupport::MemoryPlatform& files) {
    files.capacity = needed - without.work.size() / 2;
  };
  PlatformRun failed = RunOn(input, LongAnswer(), false, false, full);
  EXPECT_EQ(failed.exit_code, 101);
  ExpectSameRun(RunOn(input, LongAnswer(), true, true, full), failed, "no room for the work file");
}

std::vector<Scenario> Scenarios() {
  std::vector<long> many;  // three-digit numbers: hundreds of error lines
  for (long n = 100; n < 200; ++n) many.push_back(n);
  std::vector<long> blocks;  // enough error lines for several report blocks
  for (long n = 10000; n < 40000; n += 3) blocks.push_back(n);
  // The code words of five characters after `negatives` negative numbers:
  // an error line for each of these alone, so that the report's first
  // block ends where the count decides.
  auto negatives = [](long count) {
    std::vector<long> numbers;
    for (long n = -count; n < 0; ++n) numbers.push_back(n);
    for (long i = count; i < 10000; ++i) {
      long sum = 0;
      for (long n = i; n > 0; n /= 10) sum += n % 10;
      numbers.push_back(i * 10 + (10 - sum % 10) % 10);
    }
    return Lines(numbers);
  };
  return {
      {"segcheck_passes", false, "1", "3\r\n1 3\r\n6 9\r\n2 4\r\n", "2\r\n6 9\r\n1 3\r\n"},
      {"segcheck_fails", false, "2", "4\r\n1 3\r\n3 5\r\n6 9\r\n10 12\r\n",
       "4\r\n1 3\r\n3 5\r\n7 7\r\n10 12\r\n"},
      {"segcheck_wrong_count", false, "1", "3\r\n1 3\r\n6 9\r\n2 4\r\n", "1\r\n1 3\r\n"},
      {"segcheck_intersecting", false, "2", "4\r\n1 3\r\n3 5\r\n6 9\r\n10 12\r\n",
       "4\r\n1 3\r\n3 5\r\n6 9\r\n10 12\r\n"},
      {"segcheck_no_argument", false, "", "", ""},
      {"segcheck_bad_argument", false, "9", "", ""},
      {"codecheck_passes", true, "", "10\r\n", Lines({0, 19, 28, 37, 46, 55, 64, 73, 82, 91})},
      {"codecheck_errors", true, "", "11\r\n", Lines({-5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100})},
      {"codecheck_many_errors", true, "", "100\r\n", Lines(many)},
      {"codecheck_blocks", true, "", "10000\r\n", Lines(blocks)},
      {"codecheck_too_long", true, "", "5\r\n", Lines({1, 2, 3, 4, 100})},
      {"codecheck_wrong_count", true, "", "3\r\n", Lines({1, 2})},
      {"codecheck_not_increasing", true, "", "3\r\n", Lines({5, 3, 10})},
      // The first block ends inside the line of the count of errors, and
      // inside the mark of a negative number's line.
      {"codecheck_block_in_count", true, "", "10000\r\n", negatives(2845)},
      {"codecheck_block_in_mark", true, "", "10000\r\n", negatives(2900)},
  };
}

INSTANTIATE_TEST_SUITE_P(Checkers, FaultInjectionTest, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

// The table of locations in REFERENCE.md: every location a program prints
// in the scenarios above, with a fault at each operation or a malformed
// number in each file, the site it belongs to and what had failed there.
// Run with CHECKERS_WRITE_REFERENCE=1 to write the table in place after a
// change of the programs.

// One line of a program's table of sites: the site's name, as its
// sites.h spells it, and its location's text.
struct SiteEntry {
  std::string program;
  std::string name;
  std::string location;
};

// The lines of a program's table of sites, named as its source spells them;
// the source's lines are the compiled table's, in its order.
template <typename Site, size_t N>
std::vector<SiteEntry> SitesOf(const char* program, const char* header,
                               const chkio::SiteLocation<Site> (&table)[N]) {
  const std::string text = testsupport::ReadFile(std::string(SOURCE_DIR) + "/" + header);
  const std::regex line(
      "\\{\\s*Site::(k\\w+),\\s*\\{\\s*0x([0-9A-F]{4}),\\s*0x([0-9A-F]{4})\\s*\\}\\s*\\}");
  std::vector<SiteEntry> sites;
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
    sites.push_back({program, (*it)[1], (*it)[2].str() + ":" + (*it)[3].str()});
  }
  EXPECT_EQ(sites.size(), N) << header << " holds lines the regular expression misses";
  for (size_t i = 0; i < N && i < sites.size(); ++i) {
    EXPECT_EQ(sites[i].location, chkio::LocationText(table[i].location)) << sites[i].name;
  }
  return sites;
}

std::vector<SiteEntry> AllSites() {
  std::vector<SiteEntry> sites = SitesOf("segcheck", "segcheck/sites.h", segcheck::kSiteLocations);
  for (SiteEntry& entry : SitesOf("codecheck", "codecheck/sites.h", codecheck::kSiteLocations)) {
    sites.push_back(entry);
  }
  return sites;
}

// Every site is named by a statement of its program, and no two sites
// share a location, so a location tells its statement.
TEST(LocationTable, EverySiteIsNamedInItsProgramWithALocationOfItsOwn) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> texts;  // program: its sources but the table
  for (const char* program : {"segcheck", "codecheck"}) {
    for (const auto& entry : fs::directory_iterator(fs::path(SOURCE_DIR) / program)) {
      std::string name = entry.path().filename().string();
      if (name != "sites.h" && name.find("_test") == std::string::npos) {
        texts[program] += testsupport::ReadFile(entry.path().string());
      }
    }
  }
  std::map<std::string, std::string> owners;
  for (const SiteEntry& site : AllSites()) {
    EXPECT_TRUE(owners.emplace(site.location, site.name).second)
        << site.name << " and " << owners[site.location] << " share " << site.location;
    EXPECT_TRUE(std::regex_search(texts[site.program], std::regex("Site::" + site.name + "\\b")))
        << site.program << "'s " << site.name << " is named by no statement";
  }
}

TEST(LocationTable, TheReferenceListsEveryLocation) {
  std::map<std::string, std::pair<std::string, std::set<std::string>>> found;
  const std::regex message("Runtime error \\d{3} at ([0-9A-F]{4}:[0-9A-F]{4})\\.\r\n$");
  auto note = [&](const Scenario& scenario, const CheckerRun& run, const std::string& what) {
    std::smatch match;
    if (!std::regex_search(run.output, match, message)) return;
    auto& entry = found[match[1]];
    entry.first = scenario.codecheck ? "codecheck" : "segcheck";
    entry.second.insert(what);
  };
  for (const Scenario& scenario : Scenarios()) {
    if (scenario.input.empty()) continue;
    Scenario in = scenario, out = scenario, later = scenario, later_out = scenario;
    in.input = "x\r\n";
    out.output = "x\r\n";
    later.input = scenario.input.substr(0, scenario.input.find('\n') + 1) + "1 x\r\n";
    later_out.output = scenario.output.substr(0, scenario.output.find('\n') + 1) + "1 x\r\n";
    auto none = [](testsupport::FaultPlatform&) {};
    note(in, RunWith(in, none), "a malformed number in input.txt");
    note(out, RunWith(out, none), "a malformed number in output.txt");
    if (!scenario.codecheck) {
      note(later, RunWith(later, none), "a malformed number in input.txt");
      note(later_out, RunWith(later_out, none), "a malformed number in output.txt");
    }
  }
  for (const Scenario& scenario : Scenarios()) {
    testsupport::FaultPlatform* counting = nullptr;
    RunWith(scenario, [](testsupport::FaultPlatform&) {}, &counting);
    long count = counting->count();
    for (long k = 1; k <= count; ++k) {
      testsupport::FaultPlatform* platform = nullptr;
      CheckerRun run = RunWith(scenario, [&](auto& p) { p.FailAt(k, Fault::kError, 5); }, &platform);
      if (run.exit_code == 0) {  // a refused temporary name is made good: another failure
        run = RunWith(scenario, [&](auto& p) { p.FailAt(k, Fault::kError, 162); }, &platform);
      }
      note(scenario, run, platform->failed_operation());
    }
  }
  // The work file made in place, in a directory that takes no new name.
  for (const Scenario& scenario : Scenarios()) {
    if (!scenario.codecheck) continue;
    for (long k = 0, count = 1; k <= count; ++k) {  // k = 0: the run without a fault
      ReadOnlyDirectory files;
      files.files = {{"input.txt", scenario.input}, {"output.txt", scenario.output},
                     {"res.txt", ""}, {"output2.txt", ""}};
      testsupport::FaultPlatform platform(files);
      if (k > 0) platform.FailAt(k, Fault::kError, 5);
      platform.SetTimes({{10, 0, 0, 0}});
      CheckerRun run;
      run.exit_code = testsupport::RunInMemory(platform, [] { codecheck::RunCodecheck(); });
      run.output = files.standard_output;
      if (k == 0) count = platform.count();
      if (k > 0) note(scenario, run, platform.failed_operation());
    }
  }
  // segcheck's report on a device, which takes each line as it ends.
  for (const Scenario& scenario : Scenarios()) {
    if (scenario.codecheck) continue;
    for (long k = 0, count = 1; k <= count; ++k) {  // k = 0: the run without a fault
      testsupport::MemoryPlatform files;
      files.files = {{"input.txt", scenario.input}, {"output.txt", scenario.output}};
      files.standard_output_is_device = true;
      testsupport::FaultPlatform platform(files);
      if (k > 0) platform.FailAt(k, Fault::kError, 162);
      CheckerRun run;
      run.exit_code = testsupport::RunInMemory(platform, [&] {
        const char* argv[] = {"segcheck", scenario.argument.c_str()};
        segcheck::RunSegcheck(2, argv);
      });
      run.output = files.standard_output.substr(files.standard_output.rfind("Runtime") ==
                                                        std::string::npos
                                                    ? 0
                                                    : files.standard_output.rfind("Runtime"));
      if (k == 0) count = platform.count();
      // The other operations fail as with the report in a file (above).
      if (k > 0 && platform.failed_operation() == "write of standard output") {
        note(scenario, run, "write of standard output (a device)");
      }
    }
  }
  // The watch of the first depth from the work file, where there is no
  // scratch file: its first read of a run of records fails.
  {
    Scenario scenario{"codecheck_long", true, "", "10000001\r\n", LongAnswer()};
    testsupport::FaultPlatform* counting = nullptr;
    RunWith(scenario, [](testsupport::FaultPlatform&) {}, &counting);
    long reads = 0;
    for (size_t i = 0; i < counting->operations().size(); ++i) {
      if (counting->operations()[i] != testsupport::Operation::kReadAt ||
          counting->operation_files()[i] != "output2.txt") {
        continue;
      }
      ++reads;
      if (counting->operation_sizes()[i] == 4096 * sizeof(codecheck::DigitString)) break;
    }
    testsupport::FaultPlatform* platform = nullptr;
    CheckerRun run = RunWith(scenario, [&](auto& p) {
      p.FailAtOperationOn(testsupport::Operation::kReadAt, "output2.txt", reads, Fault::kError, 162);
    }, &platform);
    note(scenario, run, platform->failed_operation());
  }
  // Every site is one the runs above printed, but for the statements of
  // codecheck's report that no failure can reach: the report is a file,
  // whose first block holds every line before the error lines, so nothing
  // of it is written before the end of the program. Every location printed
  // is a site's.
  const std::set<std::string> never_printed = {
      "kCountDiffersLine", "kCountMatchesLine", "kNotIncreasingLine",  "kIncreasingLine",
      "kNotOptimalLine",   "kLengthsLine",      "kNoCoincidencesLine", "kTimeLine"};
  std::map<std::string, std::string> site_of;
  for (const SiteEntry& site : AllSites()) {
    site_of[site.location] = site.name;
    if (never_printed.count(site.name) != 0) {
      EXPECT_EQ(found.count(site.location), 0u) << site.name << " is printed after all";
      continue;
    }
    EXPECT_EQ(found.count(site.location), 1u)
        << site.location << " (" << site.name << ") is printed by no run of this test: provoke it";
  }
  std::string table =
      "| location | program | site | what failed there |\n"
      "|---|---|---|---|\n";
  for (const auto& [location, entry] : found) {
    EXPECT_EQ(site_of.count(location), 1u) << location << " is no site's location";
    std::string whats;
    for (const std::string& what : entry.second) {
      whats += (whats.empty() ? "" : "; ") + what;
    }
    table += "| `" + location + "` | " + entry.first + " | `" + site_of[location] + "` | " +
             whats + " |\n";
  }
  const std::string reference_path = std::string(SOURCE_DIR) + "/REFERENCE.md";
  std::string reference = testsupport::ReadFile(reference_path);
  const std::string begin = "<!-- locations: made by the LocationTable test -->\n";
  const std::string end = "<!-- end of locations -->";
  size_t from = reference.find(begin);
  size_t to = reference.find(end);
  ASSERT_NE(from, std::string::npos) << "REFERENCE.md has no table of locations";
  ASSERT_NE(to, std::string::npos);
  from += begin.size();
  if (std::getenv("CHECKERS_WRITE_REFERENCE") != nullptr) {
    testsupport::WriteFile(reference_path,
                           reference.substr(0, from) + table + reference.substr(to));
    return;
  }
  EXPECT_EQ(reference.substr(from, to - from), table)
      << "REFERENCE.md's table of locations is stale; run this test with "
         "CHECKERS_WRITE_REFERENCE=1 to write it anew";
}

}  // namespace
