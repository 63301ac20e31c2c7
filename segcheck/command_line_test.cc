/*
 * Checks both command-line steps on their edge cases: blanks and control bytes around and inside
 * arguments, then numbers that wrap at 16 bits and texts that are no number.
 */
#include "segcheck/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace segcheck {
namespace {

std::vector<std::string> Split(std::vector<const char*> argv) {
  // SplitArguments skips the first entry as the program name, so one is put before the arguments
  // under test.
  argv.insert(argv.begin(), "segcheck");
  std::vector<std::string> out;
  for (std::string_view argument :
       SplitArguments(static_cast<int>(argv.size()), argv.data())) {
    out.emplace_back(argument);
  }
  return out;
}

TEST(SplitArguments, SplitsAtEveryByteUpTo32) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Split({}), V{});
  EXPECT_EQ(Split({"3"}), V{"3"});
  EXPECT_EQ(Split({" \t2\t "}), V{"2"});
  EXPECT_EQ(Split({"3 4"}), (V{"3", "4"}));
  // The literal is in two parts because a hex escape would take the 4 as another digit.
  EXPECT_EQ(Split({"3\x01" "4"}), (V{"3", "4"}));
  EXPECT_EQ(Split({"3", "4"}), (V{"3", "4"}));
  EXPECT_EQ(Split({"", " "}), V{});
  EXPECT_EQ(Split({"\"3\""}), V{"\"3\""});    // quotes are plain characters
  EXPECT_EQ(Split({"\xE2\x84\x96"}), V{"\xE2\x84\x96"});  // bytes above 127
}

TEST(ConvertTestArgument, TakesTheLow16BitsOfANumber) {
  // The low 16 bits of 2147483647 are all ones, hence -1; -65535 + 65536 gives 1.
  const std::pair<std::string, std::optional<int16_t>> cases[] = {
      {"3", 3}, {"+3", 3}, {"003", 3}, {"$3", 3}, {"$03", 3},
      {"65537", 1}, {"-65535", 1}, {"0", 0}, {"5", 5}, {"-1", -1},
      {"$a", 10}, {"2147483647", -1}, {"32768", -32768},
      {"3x", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
      {"$", std::nullopt}, {"-$", std::nullopt}, {"+-3", std::nullopt},
      {"3.0", std::nullopt}, {"2147483648", std::nullopt},
      {"$123456789", std::nullopt},
  };
  for (const auto& [argument, expected] : cases) {
    EXPECT_EQ(ConvertTestArgument(argument), expected) << argument;
  }
}

}  // namespace
}  // namespace segcheck
