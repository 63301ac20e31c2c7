// The segcheck program from its command line to its verdict.
#pragma once

namespace segcheck {

/// Runs segcheck with the process's arguments and ends the program.
[[noreturn]] void RunSegcheck(int argc, const char* const* argv);

}  // namespace segcheck
