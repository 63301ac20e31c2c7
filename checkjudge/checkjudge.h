// checkjudge: runs segcheck or codecheck as a contest judge's checker,
// inside itself, and answers in that judge's terms.
#pragma once

#include <string>
#include <vector>

namespace checkjudge {

enum class Verdict;  // checkjudge/verdict.h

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
  /// Where set, a judged run's verdict and whole message come here instead
  /// of going to the judge's channels, and its result is the exit code: a
  /// program that must end through the judge's own library (testlib.h's
  /// quitf) hands them on itself.
  int (*deliver)(Verdict verdict, const std::string& message) = nullptr;
};

/// The whole run for the command line `arguments` (without the program
/// name); gives the exit code for the judge. Memory that cannot be had is a
/// judge error, as the protocol says it.
int RunCheckjudge(const std::vector<std::string>& arguments, const Checkers& checkers);

/// The judge error of a run that has no heap at its start (HeapAtHand),
/// as RunCheckjudge answers a failed allocation, with no exception and no
/// more heap than the delivery takes: the exit code for the judge `name`.
int AnswerWithoutHeap(const char* name);

}  // namespace checkjudge
