// The wrapper scripts under examples/judges/, each run the way its judge
// runs it, with checkjudge found on PATH as the scripts expect. (The
// problem packages are tried by judge_sources/try_problem_package.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/child.h"
#include "testsupport/files.h"

namespace {

using testsupport::ChildResult;
using testsupport::ReadFile;
using testsupport::WriteFile;

const std::string kJudges = std::string(SOURCE_DIR) + "/examples/judges/";
const std::string kCodeAnswer = "0\n19\n28\n37\n46\n55\n64\n73\n82\n91\n";

// Test 3 of segcheck wants 167 segments: 167 that are apart from each other.
std::string Segments167() {
  std::string text = "167\n";
  for (int i = 0; i < 167; ++i) {
    text += std::to_string(i * 10) + " " + std::to_string(i * 10 + 1) + "\n";
  }
  return text;
}

class JudgeExamplesTest : public ::testing::Test {
 protected:
  ChildResult Call(const std::string& script, const std::vector<std::string>& arguments,
                   const std::string& ejudge_test = "") {
    testsupport::ChildOptions options;
    options.directory = work_.path();
    std::string path = std::string(CHECKJUDGE_PATH);
    path = path.substr(0, path.rfind('/'));
    const char* system_path = std::getenv("PATH");
    options.environment = {"PATH=" + path + ":" + (system_path ? system_path : "/usr/bin:/bin"),
                           ejudge_test.empty() ? "EJUDGE_TEST_NUM" : "EJUDGE_TEST_NUM=" + ejudge_test};
    return testsupport::RunProgram(kJudges + script, arguments, options);
  }
  std::string File(const std::string& name, const std::string& content) {
    WriteFile(work_ / name, content);
    return work_ / name;
  }
  testsupport::TempDir work_;
};

TEST_F(JudgeExamplesTest, EachScriptJudgesAsItsJudgeCallsIt) {
  std::string segments = File("segments.in", Segments167());
  std::string segment_answer = File("segments.out", Segments167());
  std::string code_input = File("code.in", "10\n");
  std::string code_answer = File("code.out", kCodeAnswer);
  std::string jury = File("jury.ans", "not read");
  struct Case {
    std::string script;
    std::vector<std::string> arguments;
    int exit_code;
    std::string output;
    std::string ejudge_test = "";  // EJUDGE_TEST_NUM, unset when empty
  };
  // segcheck finds its test from the correct answer's count (167: test 3)
  // or, with no correct answer, from ejudge's test number.
  const Case cases[] = {
      {"testlib/check-segcheck", {segments, segment_answer, segment_answer}, 0, ""},
      {"testlib/check-segcheck", {segments, segment_answer, jury}, 3, ""},
      {"testlib/check-codecheck", {code_input, code_answer, jury}, 0, ""},
      {"ejudge/check-segcheck", {segments, segment_answer, segment_answer}, 0, ""},
      {"ejudge/check-segcheck", {segments, segment_answer}, 0, "", "4"},
      {"ejudge/check-segcheck", {segments, segment_answer, segment_answer}, 0, "", "1"},
      {"ejudge/check-segcheck", {segments, segment_answer, jury}, 6, "", "4"},
      {"ejudge/check-codecheck", {code_input, code_answer}, 0, ""},
      {"cms/checker", {code_input, jury, code_answer}, 0, "1.0\n"},
  };
  for (const Case& c : cases) {
    ChildResult result = Call(c.script, c.arguments, c.ejudge_test);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.script << ": " << result.error_output;
    EXPECT_EQ(result.output, c.output) << c.script;
  }
}

}  // namespace
