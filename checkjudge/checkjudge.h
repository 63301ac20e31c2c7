// checkjudge: runs segcheck or codecheck as a contest judge's checker, in a
// private directory, and answers in that judge's terms.
#pragma once

#include <string>
#include <vector>

namespace checkjudge {

/// The whole run for the command line `arguments` (without the program
/// name); gives the exit code for the judge.
int RunCheckjudge(const std::vector<std::string>& arguments);

}  // namespace checkjudge
