// The codecheck program from the report's creation to its verdict.
#pragma once

namespace codecheck {

/// Runs codecheck in the current directory and ends the program.
[[noreturn]] void RunCodecheck();

}  // namespace codecheck
