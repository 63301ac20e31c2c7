// checkjudge as each judge calls it: the real programs, the judge's argument
// order, standard input for kattis, the feedback directory, the result file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/child.h"
#include "testsupport/files.h"

namespace {

using testsupport::ChildResult;
using testsupport::ReadFile;
using testsupport::WriteFile;

enum Verdict { kAccepted, kWrong, kPresentation, kJudgeError };
const char* const kProtocols[] = {"testlib", "kattis", "ejudge", "cms"};

// The exit code each protocol gives a verdict; cms answers on standard
// output and exits 0 unless it cannot judge.
int ExitCode(const std::string& protocol, Verdict verdict) {
  if (protocol == "testlib") return verdict;
  if (protocol == "kattis") return verdict == kAccepted ? 42 : verdict == kJudgeError ? 1 : 43;
  if (protocol == "ejudge") return (int[]){0, 5, 4, 6}[verdict];
  return verdict == kJudgeError ? 1 : 0;
}

const std::string kCodeInput = "10\n";
const std::string kCodeGood = "0\n19\n28\n37\n46\n55\n64\n73\n82\n91\n";
const std::string kCodeWrong = "0\n1\n28\n37\n46\n55\n64\n73\n82\n91\n";
const std::string kSegInput = "2\n1 3\n6 9\n";
const std::string kSegGood = "2\n6 9\n1 3\n";
const std::string kSegWrong = "2\n1 3\n2 9\n";

struct Judged {
  int exit_code = -1;
  std::string message;  // where the protocol puts it, prefixes removed
  std::string score;    // cms's standard output
  ChildResult child;
};

class CheckjudgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir((files_ / "feedback").c_str(), 0755), 0);
    ASSERT_EQ(chmod(start_.path().c_str(), 0555), 0);
  }

  // Calls checkjudge as `protocol`'s judge would, with the contestant's
  // `output` (none when `output_missing`), and reads the verdict back.
  Judged Judge(const std::string& protocol, const std::string& checker,
               const std::string& input, const std::string& output,
               std::vector<std::string> options = {}, bool output_missing = false) {
    WriteFile(files_ / "input", input);
    WriteFile(files_ / "answer", "the jury's answer, never read");
    std::string contestant = files_ / (output_missing ? "nothing" : "output");
    if (!output_missing) WriteFile(contestant, output);
    std::vector<std::string> arguments = {protocol, checker};
    arguments.insert(arguments.end(), options.begin(), options.end());
    testsupport::ChildOptions child;
    child.directory = start_.path();
    child.environment = TemporaryFolder();
    if (protocol == "testlib") {
      arguments.insert(arguments.end(), {files_ / "input", contestant, files_ / "answer",
                                         files_ / "result.xml", "-appes"});
    } else if (protocol == "kattis") {
      arguments.insert(arguments.begin() + 2,
                       {files_ / "input", files_ / "answer", files_ / "feedback/"});
      child.input_file = contestant;
    } else if (protocol == "ejudge") {
      arguments.insert(arguments.end(), {files_ / "input", contestant, files_ / "answer"});
    } else {
      arguments.insert(arguments.end(), {files_ / "input", files_ / "answer", contestant});
    }
    Judged judged;
    judged.child = testsupport::RunProgram(testsupport::ProgramUnderTest(CHECKJUDGE_PATH), arguments, child);
    judged.exit_code = judged.child.exit_code;
    judged.score = judged.child.output;
    if (protocol == "kattis") {
      judged.message = ReadFile(files_ / "feedback/judgemessage.txt");
    } else if (protocol == "cms" && judged.exit_code == 0) {
      std::string text = judged.child.error_output;
      EXPECT_TRUE(text.rfind("translate:success\n", 0) == 0 ||
                  text.rfind("translate:wrong\n", 0) == 0) << text;
      for (size_t at = text.find('\n') + 1; at < text.size();) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        EXPECT_EQ(line.rfind("ADMIN_MESSAGE: ", 0), 0u) << line;
        judged.message += line.substr(15) + "\n";
        at = end + 1;
      }
    } else {
      judged.message = judged.child.error_output;
    }
    if (protocol == "testlib") {
      std::string xml = ReadFile(files_ / "result.xml");
      EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<result outcome=\"", 0), 0u);
    }
    EXPECT_TRUE(testsupport::IsValidUtf8(judged.message)) << judged.message;
    EXPECT_FALSE(judged.child.timed_out);
    return judged;
  }

  // Where a run may make its directory: TMPDIR on POSIX, TMP and TEMP on
  // Windows (wine keeps its server's socket under TMPDIR).
  std::vector<std::string> TemporaryFolder() const {
    if (testsupport::TestingWindowsPrograms()) return {"TMP=" + tmp_.path(), "TEMP=" + tmp_.path()};
    return {"TMPDIR=" + tmp_.path()};
  }

  void TearDown() override {
    EXPECT_TRUE(testsupport::ListDirectory(tmp_.path()).empty()) << "left in TMPDIR";
    EXPECT_TRUE(testsupport::ListDirectory(start_.path()).empty()) << "written where started";
    chmod(start_.path().c_str(), 0755);
  }

  testsupport::TempDir files_;  // the judge's files
  testsupport::TempDir tmp_;    // TMPDIR of the run
  testsupport::TempDir start_;  // where the judge starts checkjudge, read-only
};

struct VerdictCase {
  const char* what;
  std::string checker;
  std::vector<std::string> options;
  std::string input, output;
  bool output_missing;
  Verdict verdict;
  std::string headline;  // the message's first line begins so
};

TEST_F(CheckjudgeTest, GivesEachJudgeTheVerdictInItsTerms) {
  const VerdictCase cases[] = {
      {"accepted", "codecheck", {}, kCodeInput, kCodeGood, false, kAccepted,
       "accepted: Совпадений не обнаружено!"},
      {"wrong answer", "codecheck", {}, kCodeInput, kCodeWrong, false, kWrong,
       "wrong answer: Обнаружено 2 ошибок! Тест не пройден."},
      {"wrong count", "codecheck", {}, kCodeInput, "1\n", false, kWrong,
       "wrong answer: Число строк файла отлично от требуемого!"},
      {"malformed output", "codecheck", {}, kCodeInput, "1x\n", false, kPresentation,
       "presentation error: the contestant's output holds a malformed number"},
      {"missing output", "codecheck", {}, kCodeInput, "", true, kPresentation,
       "presentation error: the contestant's output is missing"},
      {"malformed input", "codecheck", {}, "ten\n", kCodeGood, false, kJudgeError,
       "judge error: the task input holds a malformed number"},
      {"segcheck accepted", "segcheck", {"--test", "1"}, kSegInput, kSegGood, false, kAccepted,
       "accepted: Тест прошел"},
      {"segcheck wrong", "segcheck", {"--test", "1"}, kSegInput, kSegWrong, false, kWrong,
       "wrong answer: неправильный отрезок N 2"},
      {"segcheck malformed output", "segcheck", {"--test", "1"}, kSegInput, "2\n1 3\n6 x\n",
       false, kPresentation, "presentation error: the contestant's output holds a malformed"},
      {"segcheck malformed input", "segcheck", {"--test", "1"}, "2\n1 3\n6 x\n", kSegGood, false,
       kJudgeError, "judge error: the task input holds a malformed number"},
      {"segcheck without a test", "segcheck", {}, kSegInput, kSegGood, false, kJudgeError,
       "judge error: segcheck needs a test number"},
      {"segcheck test 9", "segcheck", {"--test", "9"}, kSegInput, kSegGood, false, kJudgeError,
       "judge error: Ошибка в параметре!"},
  };
  for (const char* protocol : kProtocols) {
    for (const VerdictCase& c : cases) {
      if (c.output_missing && std::string(protocol) == "kattis") continue;  // stdin is there
      Judged judged = Judge(protocol, c.checker, c.input, c.output, c.options, c.output_missing);
      std::string what = std::string(protocol) + ", " + c.what + ": " + judged.message;
      EXPECT_EQ(judged.exit_code, ExitCode(protocol, c.verdict)) << what;
      EXPECT_EQ(judged.message.rfind(c.headline, 0), 0u) << what;
      if (std::string(protocol) == "cms" && c.verdict != kJudgeError) {
        EXPECT_EQ(judged.score, c.verdict == kAccepted ? "1.0\n" : "0.0\n") << what;
      }
    }
  }
}

TEST_F(CheckjudgeTest, JudgesLfCrLfAndMixedAnswersAlike) {
  const std::string forms[] = {
      kCodeGood,
      "0\r\n19\r\n28\r\n37\r\n46\r\n55\r\n64\r\n73\r\n82\r\n91\r\n",
      "0\r\n19\n28\r\n37\n46\n55\r\n64\n73\r\n82\n91",
  };
  for (const std::string& form : forms) {
    Judged judged = Judge("ejudge", "codecheck", "10\r\n", form);
    EXPECT_EQ(judged.exit_code, 0) << judged.message;
  }
  // A CR alone ends a line too, as the checkers read it; it stays as it is.
  EXPECT_EQ(Judge("ejudge", "segcheck", kSegInput, "2\r6 9\r1 3\r", {"--test", "1"}).exit_code, 0);
}

TEST_F(CheckjudgeTest, RawHandsTheBytesOverUnchanged) {
  std::string work = files_ / "work";
  ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
  Judged raw = Judge("testlib", "codecheck", kCodeInput, kCodeGood,
                     {"--raw", "--keep", "--workdir", work});
  // LF alone ends no line: the raw answer reads as one line.
  EXPECT_EQ(raw.exit_code, 1) << raw.message;
  std::vector<std::string> kept = testsupport::ListDirectory(work);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(raw.child.error_output.find(work + "/" + kept[0]), std::string::npos);
  EXPECT_EQ(ReadFile(work + "/" + kept[0] + "/output.txt"), kCodeGood);
  EXPECT_EQ(ReadFile(work + "/" + kept[0] + "/input.txt"), kCodeInput);
  std::filesystem::remove_all(work + "/" + kept[0]);
}

TEST_F(CheckjudgeTest, ConvertsLineEndsOnceAndAcrossBlocks) {
  std::string work = files_ / "work";
  ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
  // The staged answer of a run kept with --keep.
  auto staged = [&](const std::string& answer) {
    Judge("ejudge", "codecheck", kCodeInput, answer, {"--keep", "--workdir", work});
    std::vector<std::string> kept = testsupport::ListDirectory(work);
    EXPECT_EQ(kept.size(), 1u);
    std::string content = ReadFile(work + "/" + kept[0] + "/output.txt");
    std::filesystem::remove_all(work + "/" + kept[0]);
    return content;
  };
  // A CR at the last byte of a 64 KiB block and its LF at the first of the
  // next: still one line end.
  std::string across = "1" + std::string(65534, ' ') + "\r\n2\n3\r\n";
  EXPECT_EQ(staged(across), "1" + std::string(65534, ' ') + "\r\n2\r\n3\r\n");
  std::string once = staged("1\n2\r\n\n3\r4\n");
  EXPECT_EQ(once, "1\r\n2\r\n\r\n3\r4\r\n");
  EXPECT_EQ(staged(once), once);
}

TEST_F(CheckjudgeTest, ACheckerThatHangsOrDiesIsAJudgeError) {
  struct Fake {
    const char* name;
    const char* script;
    const char* headline;
  };
  const Fake fakes[] = {
      {"codecheck-hangs", "#!/bin/sh\nsleep 30\n",
       "judge error: the checker ran longer than the time limit"},
      {"codecheck-killed", "#!/bin/sh\nkill -KILL $$\n", "judge error: the checker was ended by signal 9"},
  };
  for (const Fake& fake : fakes) {
    // Windows has no signals: a checker there ends by an exception instead,
    // which no script can raise.
    if (testsupport::TestingWindowsPrograms() && std::string(fake.name) == "codecheck-killed") continue;
    std::string path = files_ / fake.name;
    WriteFile(path, fake.script);
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    for (const char* protocol : kProtocols) {
      Judged judged = Judge(protocol, path, kCodeInput, kCodeGood, {"--timeout", "0.5"});
      EXPECT_EQ(judged.exit_code, ExitCode(protocol, kJudgeError)) << protocol;
      std::string message = std::string(protocol) == "cms" ? judged.child.error_output
                                                           : judged.message;
      EXPECT_EQ(message.rfind(fake.headline, 0), 0u) << protocol << ": " << message;
    }
  }
}

TEST_F(CheckjudgeTest, AStoppedRunKillsTheCheckerAndRemovesItsDirectory) {
  std::string path = files_ / "codecheck-hangs";
  WriteFile(path, "#!/bin/sh\nsleep 30\n");
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  WriteFile(files_ / "input", kCodeInput);
  WriteFile(files_ / "output", kCodeGood);
  testsupport::ChildOptions child;
  child.directory = start_.path();
  child.environment = TemporaryFolder();
  child.interrupt_after_seconds = 0.5;
  child.timeout_seconds = 10;
  ChildResult result = testsupport::RunProgram(testsupport::ProgramUnderTest(CHECKJUDGE_PATH),
                                               {"ejudge", path, files_ / "input", files_ / "output"},
                                               child);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 128 + 2);  // as SIGINT ends a program
}

TEST_F(CheckjudgeTest, AWrongCommandLineIsAJudgeError) {
  testsupport::ChildOptions child;
  child.directory = start_.path();
  child.environment = TemporaryFolder();
  EXPECT_EQ(testsupport::RunProgram(testsupport::ProgramUnderTest(CHECKJUDGE_PATH), {"testlib", "codecheck", "in"}, child).exit_code, 3);
  EXPECT_EQ(testsupport::RunProgram(testsupport::ProgramUnderTest(CHECKJUDGE_PATH), {"ejudge", "nocheck", "in", "out"}, child).exit_code, 6);
  EXPECT_EQ(testsupport::RunProgram(testsupport::ProgramUnderTest(CHECKJUDGE_PATH), {"--help"}, child).exit_code, 0);
}

}  // namespace
