// checkjudge under an address-space limit (RLIMIT_AS) swept from the least
// the program loads in upward: every run it starts ends with the judge's
// verdict or the protocol's judge error for memory, never std::terminate
// or a signal.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "testsupport/child.h"
#include "testsupport/files.h"

namespace {

using testsupport::ChildResult;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
#else
constexpr bool kSanitizedBuild = false;
#endif

ChildResult RunLimited(const std::vector<std::string>& arguments, long bytes) {
  testsupport::ChildOptions options;
  options.address_space_limit_bytes = bytes;
  return testsupport::RunCheckjudge(CHECKJUDGE_PATH, arguments, options);
}

// Whether the system's loader could not even start the program: it ends
// with 127, or the kernel finds no room for its stack (SIGSEGV). An abort
// (std::terminate) is no such end.
bool NotLoaded(const ChildResult& result) {
  return result.exit_code == 127 || result.signal == SIGSEGV;
}

TEST(AddressSpaceTest, EveryLimitAboveTheLeastGivesAVerdictOrAJudgeError) {
  SKIP_FOR_WINDOWS_PROGRAMS("RLIMIT_AS is a Linux limit");
  if (kSanitizedBuild) GTEST_SKIP() << "a sanitizer's runtime reserves far more address space";
  testsupport::TempDir files;
  testsupport::WriteFile(files / "input", "3\n");
  testsupport::WriteFile(files / "output", "0\n11\n22\n");
  testsupport::WriteFile(files / "answer", "0\n11\n22\n");
  // testlib unconfined, and QDUOJ confined: each judge error in its terms.
  const struct {
    std::vector<std::string> arguments;
    int judge_error;
    const char* prefix;  // of a judge error's message
  } judges[] = {
      {{"testlib", "codecheck", files / "input", files / "output", files / "answer"}, 3, "FAIL "},
      {{"qduoj", "codecheck", files / "input", files / "output", "--confined"}, 2,
       "judge error: "},
  };
  for (const auto& judge : judges) {
    const std::vector<std::string>& arguments = judge.arguments;
    // The least limit the program loads in, to 64 KiB.
    constexpr long kKiB = 1024;
    long least = 2048 * kKiB;
    while (least < 256 * 1024 * kKiB && NotLoaded(RunLimited(arguments, least))) {
      least += 64 * kKiB;
    }
    ASSERT_LT(least, 256 * 1024 * kKiB) << "the program loads under no limit of the sweep";
    // From 64 KiB below it on, in pages, to the first accepted run and a
    // little further.
    int accepted = 0;
    for (long limit = least - 64 * kKiB; accepted < 16; limit += 4 * kKiB) {
      ChildResult result = RunLimited(arguments, limit);
      if (limit < least && NotLoaded(result)) continue;
      std::string at = arguments[0] + ", " + std::to_string(limit / kKiB) + " KiB";
      ASSERT_EQ(result.signal, 0) << at << ": " << result.error_output;
      if (result.exit_code == 0) {
        ++accepted;
        continue;
      }
      ASSERT_EQ(result.exit_code, judge.judge_error) << at << ": " << result.error_output;
      // checkjudge's memory, or the work file's in memory.
      const std::string& message = result.error_output;
      EXPECT_EQ(message.rfind(judge.prefix, 0), 0u) << at << ": " << message;
      EXPECT_TRUE(message == std::string(judge.prefix) + "checkjudge ran out of memory\n" ||
                  message.find("no memory for the work file") != std::string::npos)
          << at << ": " << message;
      ASSERT_LT(limit, least + 64 * 1024 * kKiB) << "no run was accepted";
    }
  }
}

}  // namespace
