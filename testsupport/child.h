// Running code that ends the process: a function in a forked child, or a
// real program, with its standard output captured.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

/// Whether RunChild and RunProgram work here: they fork, and Windows has no
/// fork. The whole-program tests run the Windows programs from Linux.
#ifdef _WIN32
inline constexpr bool kCanRunChildren = false;
#else
inline constexpr bool kCanRunChildren = true;
#endif

/// Skips a test that runs a child where children cannot run.
#define SKIP_WITHOUT_CHILDREN()                                                  \
  if (!::testsupport::kCanRunChildren)                                           \
  GTEST_SKIP() << "runs code in a forked child, and Windows has no fork; the " \
                  "program tests check the same ends of the Windows programs"

/// How a child ended and what it wrote to standard output.
struct ChildResult {
  int exit_code = -1;    // -1 when the child ended by a signal
  int signal = 0;        // the signal that ended it, or 0
  bool timed_out = false;
  std::string output;    // its standard output (empty for a device)
  std::string error_output;  // its standard error
};

/// How to run a child.
struct ChildOptions {
  std::string directory;               // working directory; empty: unchanged
  bool output_to_terminal = false;     // standard output on a pseudo-terminal
  std::string output_file;             // standard output to this file instead
  long file_size_limit_bytes = -1;     // RLIMIT_FSIZE, with SIGXFSZ ignored
  long stack_limit_bytes = -1;         // RLIMIT_STACK
  long address_space_limit_bytes = -1; // RLIMIT_AS
  long open_files_limit = -1;          // RLIMIT_NOFILE
  bool close_input = false;            // standard input closed
  double interrupt_after_seconds = -1; // send SIGINT after this long
  int interrupt_signal = 2;            // ... or this signal instead
  std::string interrupt_once_exists;   // ... and once this file exists
  double timeout_seconds = 60;         // killed after this long
  std::string input_file;              // standard input from this file
  std::vector<std::string> environment;  // NAME=VALUE set, or NAME unset, in the child
};

/// Runs `body` in a forked child; `body` must end the process.
ChildResult RunChild(const std::function<void()>& body,
                     const ChildOptions& options = {});

/// The program to test for the native one at `native_path`: the same
/// program of the Windows build when CHECKERS_PROGRAMS names its directory
/// (its name with ".exe"), which RunProgram then starts through
/// CHECKERS_RUNNER (wine). One table of cases thus runs against both.
std::string ProgramUnderTest(const std::string& native_path);

/// Whether the programs under test are the Windows build's.
bool TestingWindowsPrograms();

/// Skips a case that cannot mean the same for the Windows programs.
#define SKIP_FOR_WINDOWS_PROGRAMS(why) \
  if (::testsupport::TestingWindowsPrograms()) GTEST_SKIP() << (why)

/// Runs the program `path` with `arguments`; a path ending in ".exe" starts
/// through CHECKERS_RUNNER when it is set.
ChildResult RunProgram(const std::string& path,
                       const std::vector<std::string>& arguments,
                       const ChildOptions& options = {});

/// Whether checkjudge's cases run against the programs built from the
/// generated judge sources (CHECKERS_JUDGE_PROGRAMS set).
bool TestingJudgePrograms();

/// Skips a checkjudge case that has no meaning for a program fixed to one
/// judge and one checker.
#define SKIP_FOR_JUDGE_PROGRAMS(why) \
  if (::testsupport::TestingJudgePrograms()) GTEST_SKIP() << (why)

/// Runs checkjudge at `checkjudge_path` (the native one) with `arguments`,
/// PROTOCOL and PROGRAM first; for the judge programs, the program
/// PROGRAM-PROTOCOL beside it with the rest, which must behave alike. The
/// Windows build's program where ProgramUnderTest says so.
ChildResult RunCheckjudge(const std::string& checkjudge_path,
                          std::vector<std::string> arguments,
                          const ChildOptions& options = {});

}  // namespace testsupport
