// The command line of segcheck: its arguments and the test number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace segcheck {

/// Splits the command-line text after the program name into arguments at
/// every byte of code 32 or less. Arguments the system delivers already split
/// are split again, so a blank inside one separates two.
std::vector<std::string_view> SplitArguments(int argc, const char* const* argv);

/// The test number an argument names: its value by the number rules, cut to
/// its low 16 bits; nothing when it is not a number.
std::optional<int16_t> ConvertTestArgument(std::string_view argument);

}  // namespace segcheck
