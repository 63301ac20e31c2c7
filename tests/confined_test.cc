// checkjudge --confined: the same reports, verdicts and messages as a run
// that is not confined, and the whole run within the system calls that
// QDUOJ's sandbox lets a special judge make (tests/qduoj_sandbox), where
// any other call would kill it.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "testsupport/child.h"
#include "testsupport/files.h"

namespace {

using testsupport::ChildResult;
using testsupport::TempDir;
using testsupport::WriteFile;

enum Verdict { kAccepted, kWrong, kPresentation, kJudgeError };

// The judges a confined run is for, and the exit code each gives a verdict:
// QDUOJ calls its special judge as `spj input user_output`.
struct Judge {
  const char* name;
  int exit_codes[4];
};
const Judge kTestlib = {"testlib", {0, 1, 2, 3}};
const Judge kQduoj = {"qduoj", {0, 1, 1, 2}};

// Numbers of `digits` digits with a check digit that makes their digit
// sum a multiple of 10: no two of them differ in one digit alone.
std::string CodeWords(int count, int digits, const char* line_end) {
  std::string text;
  long first = 1;
  for (int i = 1; i < digits - 1; ++i) first *= 10;
  for (long k = first; k < first + count; ++k) {
    int sum = 0;
    for (long rest = k; rest > 0; rest /= 10) sum += static_cast<int>(rest % 10);
    text += std::to_string(k * 10 + (10 - sum % 10) % 10) + line_end;
  }
  return text;
}

// The code words of CodeWords(count - 1, ...) and one more that differs
// from the last of them in one digit alone: one error line.
std::string WithNeighbour(int count, int digits) {
  std::string text = CodeWords(count - 1, digits, "\n");
  long last = std::stol(text.substr(text.rfind('\n', text.size() - 2) + 1));
  long step = 1;
  while (last / step % 10 == 9) step *= 10;
  return text + std::to_string(last + step) + "\n";
}

// `count` numbers from `first` on, one apart: thousands of error lines.
std::string Consecutive(int count, long first) {
  std::string text;
  for (long i = 0; i < count; ++i) text += std::to_string(first + i) + "\n";
  return text;
}

struct Case {
  const char* name;
  const char* checker;
  std::string input;
  std::string output;  // the contestant's
  Verdict verdict;
  bool output_missing = false;
};

std::vector<Case> Cases() {
  const std::string seg_input = "2\n1 3\n6 9\n";
  return {
      {"codecheck accepted", "codecheck", "10\n", "0\n19\n28\n37\n46\n55\n64\n73\n82\n91\n",
       kAccepted},
      {"codecheck wrong", "codecheck", "10\n", "0\n1\n28\n37\n46\n55\n64\n73\n82\n91\n", kWrong},
      {"codecheck dense wrong", "codecheck", "10000\n", Consecutive(10000, 10000), kWrong},
      {"codecheck malformed output", "codecheck", "3\n", "0\n1x\n22\n", kPresentation},
      {"codecheck malformed input", "codecheck", "3x\n", "0\n11\n22\n", kJudgeError},
      {"codecheck blank input", "codecheck", " \n", "0\n11\n22\n", kJudgeError},
      {"codecheck no output", "codecheck", "3\n", "", kPresentation, true},
      // Large enough to be read ahead and written behind where threads may be had.
      {"codecheck large accepted", "codecheck", "300000\n", CodeWords(300000, 7, "\n"),
       kAccepted},
      {"codecheck large CR LF", "codecheck", "300000\n", CodeWords(300000, 7, "\r\n"),
       kAccepted},
      {"codecheck large wrong", "codecheck", "300000\n",
       WithNeighbour(300000, 7), kWrong},
      // Records of nine characters: the watch keeps a scratch file.
      {"codecheck scratch file", "codecheck", "20000000\n", CodeWords(200000, 9, "\n"),
       kWrong},
      {"segcheck accepted", "segcheck", seg_input, "2\n6 9\n1 3\n", kAccepted},
      {"segcheck wrong", "segcheck", seg_input, "2\n1 3\n2 9\n", kWrong},
      {"segcheck malformed output", "segcheck", seg_input, "2\n1 3\n6 x\n", kPresentation},
      {"segcheck malformed input", "segcheck", "2\n1 3\n6 $\n", "2\n6 9\n1 3\n", kJudgeError},
  };
}

// The time codecheck's report gives, which no two runs share.
std::string WithoutTime(const std::string& text) {
  static const std::regex kTime("\n[0-9]+\\.[0-9][0-9]\n");
  return std::regex_replace(text, kTime, "\nTIME\n");
}

class ConfinedTest : public ::testing::Test {
 protected:
  // `judge`'s arguments for `c`: testlib's correct answer is segcheck's
  // test 1, which QDUOJ, passing none, is told.
  std::vector<std::string> Arguments(const Judge& judge, const Case& c) {
    WriteFile(files_ / "input", c.input);
    WriteFile(files_ / "answer", "2\n1 3\n6 9\n");
    if (!c.output_missing) WriteFile(files_ / "output", c.output);
    std::vector<std::string> arguments = {
        judge.name, c.checker, files_ / "input",
        c.output_missing ? files_ / "nothing" : files_ / "output"};
    if (&judge == &kTestlib) {
      arguments.push_back(files_ / "answer");
    } else if (std::string(c.checker) == "segcheck") {
      arguments.insert(arguments.end(), {"--test", "1"});
    }
    return arguments;
  }

  static void ExpectSame(const ChildResult& got, const ChildResult& unconfined,
                         const std::string& what) {
    EXPECT_EQ(got.signal, 0) << what;
    EXPECT_EQ(got.exit_code, unconfined.exit_code) << what << "\n" << got.error_output;
    EXPECT_EQ(WithoutTime(got.output), WithoutTime(unconfined.output)) << what;
    EXPECT_TRUE(WithoutTime(got.error_output) == WithoutTime(unconfined.error_output))
        << what << ":\n" << got.error_output.substr(0, 2000) << "\nand unconfined:\n"
        << unconfined.error_output.substr(0, 2000);
  }

  TempDir files_;
};

// Every report, verdict and message is the unconfined run's, byte for
// byte but the time.
TEST_F(ConfinedTest, AnswersAsAnUnconfinedRun) {
  for (const Judge* judge : {&kTestlib, &kQduoj}) {
    for (const Case& c : Cases()) {
      std::vector<std::string> arguments = Arguments(*judge, c);
      std::string what = std::string(judge->name) + ": " + c.name;
      ChildResult unconfined = testsupport::RunCheckjudge(CHECKJUDGE_PATH, arguments);
      EXPECT_EQ(unconfined.exit_code, judge->exit_codes[c.verdict])
          << what << "\n" << unconfined.error_output;
      arguments.push_back("--confined");
      ExpectSame(testsupport::RunCheckjudge(CHECKJUDGE_PATH, arguments), unconfined, what);
    }
  }
}

// What a confined run cannot keep to is a wrong command line.
TEST_F(ConfinedTest, RefusesWhatNeedsATimerOrAFile) {
  std::vector<std::string> base = Arguments(kTestlib, Cases()[0]);
  const std::vector<std::vector<std::string>> extras = {
      {"--timeout", "5"}, {"--keep"}, {"--workdir", files_.path()}, {files_ / "result.xml"}};
  for (const std::vector<std::string>& extra : extras) {
    std::vector<std::string> arguments = base;
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back("--confined");
    ChildResult result = testsupport::RunCheckjudge(CHECKJUDGE_PATH, arguments);
    EXPECT_EQ(result.exit_code, kTestlib.exit_codes[kJudgeError]) << extra[0];
    EXPECT_NE(result.error_output.find("a confined run (--confined, or qduoj) takes no"), std::string::npos)
        << result.error_output;
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

#define SKIP_WITHOUT_SANDBOX()                                                               \
  SKIP_FOR_WINDOWS_PROGRAMS("QDUOJ's sandbox is a Linux one");                               \
  if (kSanitized) GTEST_SKIP() << "a sanitizer's runtime makes calls the sandbox forbids";  \
  if (std::string(kSandbox).empty())                                                         \
  GTEST_SKIP() << "libseccomp (libseccomp-dev) was not found at configure time: no sandbox"

#ifdef QDUOJ_SANDBOX_PATH
const char kSandbox[] = QDUOJ_SANDBOX_PATH;
#else
const char kSandbox[] = "";
#endif

// checkjudge under the sandbox at `program`'s place: the judge program
// under test, confined.
ChildResult RunInSandbox(std::vector<std::string> arguments,
                         const testsupport::ChildOptions& options = {}) {
  std::string program = CHECKJUDGE_PATH;
  if (testsupport::TestingJudgePrograms()) {
    program = program.substr(0, program.rfind('/') + 1) + arguments[1] + "-" + arguments[0];
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  arguments.insert(arguments.begin(), program);
  arguments.push_back("--confined");
  return testsupport::RunProgram(kSandbox, arguments, options);
}

// The sandbox kills what breaks its rule (a run that is not confined
// makes a run directory and asks for the descriptor flags at its start).
TEST_F(ConfinedTest, TheSandboxKillsARunThatIsNotConfined) {
  SKIP_WITHOUT_SANDBOX();
  // testlib's name, which implies no confined run.
  std::vector<std::string> arguments = Arguments(kTestlib, Cases()[0]);
  arguments.insert(arguments.begin(), CHECKJUDGE_PATH);
  ChildResult killed = testsupport::RunProgram(kSandbox, arguments);
  EXPECT_EQ(killed.signal, SIGSYS);
}

// Under the sandbox, with QDUOJ's limit on the address space of a problem
// of 64 MB (three times it for the special judge, twice that as the
// limit): nothing is killed, and every answer is the unconfined run's.
TEST_F(ConfinedTest, KeepsToTheSandboxRule) {
  SKIP_WITHOUT_SANDBOX();
  testsupport::ChildOptions limited;
  limited.address_space_limit_bytes = 6L * 64 * 1024 * 1024;
  for (const Case& c : Cases()) {
    std::vector<std::string> arguments = Arguments(kQduoj, c);
    ChildResult unconfined = testsupport::RunCheckjudge(CHECKJUDGE_PATH, arguments);
    EXPECT_EQ(unconfined.exit_code, kQduoj.exit_codes[c.verdict]) << c.name;
    ExpectSame(RunInSandbox(arguments, limited), unconfined, c.name);
  }
}

// A work file that the memory does not take is a judge error that says
// so, never a kill and never a verdict.
TEST_F(ConfinedTest, AWorkFileWithNoMemoryIsAJudgeError) {
  SKIP_WITHOUT_SANDBOX();
  // 1.4 million records of 11 bytes: some 15 MB of work file.
  std::vector<std::string> arguments =
      Arguments(kQduoj, {"", "codecheck", "1400000\n", CodeWords(1400000, 8, "\n"), kAccepted});
  const int accepted = kQduoj.exit_codes[kAccepted];
  const int judge_error = kQduoj.exit_codes[kJudgeError];
  ChildResult roomy = RunInSandbox(arguments);
  ASSERT_EQ(roomy.exit_code, accepted) << roomy.error_output;
  bool short_of_memory = false;
  for (long megabytes = 12; megabytes <= 40; megabytes += 2) {
    testsupport::ChildOptions limited;
    limited.address_space_limit_bytes = megabytes * 1024 * 1024;
    ChildResult result = RunInSandbox(arguments, limited);
    EXPECT_EQ(result.signal, 0) << megabytes << " MB";
    EXPECT_TRUE(result.exit_code == accepted || result.exit_code == judge_error)
        << megabytes << " MB: " << result.exit_code << "\n" << result.error_output;
    if (result.error_output.find("no memory for the work file") != std::string::npos) {
      EXPECT_EQ(result.exit_code, judge_error);
      EXPECT_EQ(result.error_output.rfind("judge error", 0), 0u) << result.error_output;
      short_of_memory = true;
    }
  }
  EXPECT_TRUE(short_of_memory) << "no limit of the sweep ran out of memory for the work file";
}

}  // namespace
