/*
 * Hands the two checkers' entry points to RunCheckjudge and exits with its result, unless the heap
 * test fails first.
 */
#include <string>
#include <vector>

#include "checkjudge/checkjudge.h"
#include "checkjudge/system.h"
#include "codecheck/codecheck.h"
#include "segcheck/segcheck.h"

int main(int argc, char** argv) {
  checkjudge::GuardStandardStreams();
  // Without arguments argv[1] is null, so an empty string is passed.
  if (!checkjudge::HeapAtHand()) return checkjudge::AnswerWithoutHeap(argc > 1 ? argv[1] : "");
  checkjudge::Checkers checkers;
  checkers.segcheck = segcheck::RunSegcheck;
  checkers.codecheck = codecheck::RunCodecheck;
  return checkjudge::RunCheckjudge(checkjudge::CommandLineArguments(argc, argv), checkers);
}
