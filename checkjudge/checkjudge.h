// checkjudge: runs segcheck or codecheck as a contest judge's checker,
// inside itself, and answers in that judge's terms.
#pragma once

#include <string>
#include <vector>

namespace checkjudge {

/// The checkers a program holds, each run behind the current platform and
/// ended through its Exit; null where the program has not that one.
struct Checkers {
  void (*segcheck)(int argc, const char* const* argv) = nullptr;
  void (*codecheck)() = nullptr;
  /// A judge program's name ("codecheck-kattis"): the program takes one
  /// judge's arguments, and its usage text names it. Null in checkjudge.
  const char* judge_program = nullptr;
  /// segcheck's test number when the judge tells none: what a judge
  /// program's source was set to; null or empty: none.
  const char* fallback_test = nullptr;
};

/// The whole run for the command line `arguments` (without the program
/// name); gives the exit code for the judge. Memory that cannot be had is a
/// judge error, as the protocol says it.
int RunCheckjudge(const std::vector<std::string>& arguments, const Checkers& checkers);

}  // namespace checkjudge
