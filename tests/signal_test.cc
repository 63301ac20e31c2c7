// A stop request (SIGTERM, SIGINT, SIGHUP, --timeout) that lands while
// checkjudge reads a large answer ahead on one thread and writes the work
// file behind on two more: the run ends as the request says. A program of
// its own, so that tests/run's ThreadSanitizer stage builds checkjudge and
// this alone, and sees every thread that reads the stop flag.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport/child.h"
#include "testsupport/files.h"

namespace {

using testsupport::ChildResult;

class SignalTest : public ::testing::Test {
 protected:
  // An answer of five million code words (their digit sums multiples of
  // 10, so none is one digit from another) with LF line ends, which the
  // thread that reads ahead converts: a run that mostly reads.
  static void SetUpTestSuite() {
    files_ = new testsupport::TempDir;
    constexpr long kLines = 5000000;
    std::string text;
    text.reserve(kLines * 9);
    for (long k = 1000000; k < 1000000 + kLines; ++k) {
      int sum = 0;
      for (long rest = k; rest > 0; rest /= 10) sum += static_cast<int>(rest % 10);
      text += std::to_string(k * 10 + (10 - sum % 10) % 10) + "\n";
    }
    testsupport::WriteFile(*files_ / "input", std::to_string(kLines) + "\n");
    testsupport::WriteFile(*files_ / "output", text);
  }
  static void TearDownTestSuite() {
    delete files_;
    files_ = nullptr;
  }

  static ChildResult Run(std::vector<std::string> options, testsupport::ChildOptions child,
                         double* seconds) {
    std::vector<std::string> arguments = {"ejudge", "codecheck", *files_ / "input",
                                          *files_ / "output"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    auto start = std::chrono::steady_clock::now();
    ChildResult result = testsupport::RunCheckjudge(CHECKJUDGE_PATH, arguments, child);
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
  }

  static testsupport::TempDir* files_;
};

testsupport::TempDir* SignalTest::files_ = nullptr;

TEST_F(SignalTest, AStopWhileTheAnswerIsReadAheadEndsTheRun) {
  SKIP_WITHOUT_CHILDREN();
  SKIP_FOR_WINDOWS_PROGRAMS("POSIX signals");
  double whole = 0;
  ChildResult accepted = Run({}, {}, &whole);
  ASSERT_EQ(accepted.exit_code, 0) << accepted.error_output;
  // A quarter of the run in: the answer is still being read.
  double at = whole / 4;
  char timeout[32];
  std::snprintf(timeout, sizeof timeout, "%.3f", at);
  for (int stop : {SIGTERM, SIGINT, SIGHUP, 0}) {
    testsupport::ChildOptions child;
    std::vector<std::string> options;
    if (stop == 0) {
      options = {"--timeout", timeout};
    } else {
      child.interrupt_after_seconds = at;
      child.interrupt_signal = stop;
    }
    double seconds = 0;
    ChildResult result = Run(options, child, &seconds);
    std::string what = stop == 0 ? std::string("--timeout ") + timeout : strsignal(stop);
    EXPECT_EQ(result.signal, 0) << what;
    if (stop == 0) {
      EXPECT_EQ(result.exit_code, 6) << what << "\n" << result.error_output;
      EXPECT_EQ(result.error_output.rfind("judge error: the checker ran longer than", 0), 0u)
          << what << "\n" << result.error_output;
    } else {
      EXPECT_EQ(result.exit_code, 128 + stop) << what << "\n" << result.error_output;
    }
    EXPECT_EQ(result.error_output.find("ThreadSanitizer"), std::string::npos)
        << what << "\n" << result.error_output;
  }
}

// A confined run catches no signal: SIGTERM ends it as the system ends
// any process, and it leaves nothing, having made nothing.
TEST_F(SignalTest, AConfinedRunEndsByTheSignalItself) {
  SKIP_WITHOUT_CHILDREN();
  SKIP_FOR_WINDOWS_PROGRAMS("POSIX signals");
  double whole = 0;
  ChildResult accepted = Run({"--confined"}, {}, &whole);
  ASSERT_EQ(accepted.exit_code, 0) << accepted.error_output;
  testsupport::ChildOptions child;
  child.interrupt_after_seconds = whole / 4;
  child.interrupt_signal = SIGTERM;
  double seconds = 0;
  ChildResult stopped = Run({"--confined"}, child, &seconds);
  EXPECT_EQ(stopped.signal, SIGTERM) << stopped.exit_code << "\n" << stopped.error_output;
  EXPECT_TRUE(stopped.error_output.empty()) << stopped.error_output;
}

}  // namespace
