// checkjudge as each judge calls it: the real programs, the judge's argument
// order, standard input for kattis, the feedback directory, the result file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/child.h"
#include "testsupport/files.h"
#if CHECKERS_HAVE_EXPAT
#include "testsupport/xml.h"
#endif

namespace {

using testsupport::ChildResult;
using testsupport::ReadFile;
using testsupport::WriteFile;

enum Verdict { kAccepted, kWrong, kPresentation, kJudgeError };
// The judges the tests call checkjudge as, each in its own way: testlib's
// family without a result file and, as PCMS2 calls it, with its XML one;
// Kattis's; and the judges of conventions of their own.
const char* const kProtocols[] = {"testlib", "pcms2",  "hydro",  "contester", "kattis", "domjudge",
                                  "ejudge",  "cms",    "hustoj", "qduoj",     "sio2"};

bool TestlibFamily(const std::string& judge) {
  return judge == "testlib" || judge == "pcms2" || judge == "hydro" || judge == "contester" ||
         judge == "polygon" || judge == "libreoj" || judge == "uoj" || judge == "dmoj";
}

bool KattisFamily(const std::string& judge) {
  return judge == "kattis" || judge == "domjudge" || judge == "pc2";
}

// The exit code each judge gives a verdict; cms answers on standard
// output and exits 0 unless it cannot judge, sio2 likewise.
int ExitCode(const std::string& protocol, Verdict verdict) {
  if (protocol == "contester") return (int[]){0xAC, 0xAB, 0xAA, 0xA3}[verdict];
  if (TestlibFamily(protocol) || protocol == "hustoj") return verdict;
  if (KattisFamily(protocol)) return verdict == kAccepted ? 42 : verdict == kJudgeError ? 1 : 43;
  if (protocol == "ejudge") return (int[]){0, 5, 4, 6}[verdict];
  if (protocol == "qduoj") return (int[]){0, 1, 1, 2}[verdict];
  if (protocol == "sio2") return verdict == kJudgeError ? 2 : 0;
  return verdict == kJudgeError ? 1 : 0;
}

// A message in testlib's words as the verdict names begin it elsewhere.
std::string FromTestlibWords(std::string text) {
  const std::pair<std::string, std::string> words[] = {
      {"ok ", "accepted: "},
      {"wrong answer ", "wrong answer: "},
      {"wrong output format ", "presentation error: "},
      {"FAIL ", "judge error: "},
  };
  for (const auto& [word, name] : words) {
    if (text.rfind(word, 0) == 0) return name + text.substr(word.size());
  }
  ADD_FAILURE() << "not in testlib's words: " << text.substr(0, 200);
  return text;
}

const std::string kCodeInput = "10\n";
const std::string kCodeGood = "0\n19\n28\n37\n46\n55\n64\n73\n82\n91\n";
const std::string kCodeWrong = "0\n1\n28\n37\n46\n55\n64\n73\n82\n91\n";
const std::string kSegInput = "2\n1 3\n6 9\n";
const std::string kSegGood = "2\n6 9\n1 3\n";
const std::string kSegWrong = "2\n1 3\n2 9\n";

// Whether `xml` is a well-formed XML document to a real XML parser (in its
// own encoding, which expat knows for windows-1251 through the handler).
bool WellFormedXml(const std::string& xml) {
#if CHECKERS_HAVE_EXPAT
  return testsupport::ParsesAsXml(xml);
#else
  return !xml.empty();  // no parser here: the byte checks beside must do
#endif
}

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
               std::vector<std::string> options = {}, bool output_missing = false,
               testsupport::ChildOptions child = {}) {
    WriteFile(files_ / "input", input);
    std::string contestant = files_ / (output_missing ? "nothing" : "output");
    if (!output_missing) WriteFile(contestant, output);
    return JudgePath(protocol, contestant, checker, options, child);
  }

  // The same with the contestant's output at `contestant`, as it is.
  Judged JudgePath(const std::string& protocol, const std::string& contestant,
                   const std::string& checker = "codecheck",
                   std::vector<std::string> options = {}, testsupport::ChildOptions child = {}) {
    if (!std::filesystem::exists(files_ / "input")) WriteFile(files_ / "input", kCodeInput);
    if (answer_missing_) {
      std::filesystem::remove(files_ / "answer");
    } else {
      WriteFile(files_ / "answer", answer_);
    }
    std::vector<std::string> arguments = {protocol, checker};
    arguments.insert(arguments.end(), options.begin(), options.end());
    child.directory = start_.path();
    child.environment = Options().environment;
    if (protocol == "pcms2") {
      arguments.insert(arguments.end(), {files_ / "input", contestant, files_ / "answer",
                                         files_ / "result.xml", "-appes"});
    } else if (KattisFamily(protocol)) {
      arguments.insert(arguments.begin() + 2,
                       {files_ / "input", files_ / "answer", files_ / "feedback/"});
      child.input_file = contestant;
    } else if (TestlibFamily(protocol) || protocol == "ejudge" || protocol == "sio2") {
      arguments.insert(arguments.end(), {files_ / "input", contestant, files_ / "answer"});
    } else if (protocol == "qduoj") {
      arguments.insert(arguments.end(), {files_ / "input", contestant});
    } else {  // cms, hustoj
      arguments.insert(arguments.end(), {files_ / "input", files_ / "answer", contestant});
    }
    Judged judged;
    judged.child = testsupport::RunCheckjudge(CHECKJUDGE_PATH, arguments, child);
    judged.exit_code = judged.child.exit_code;
    judged.score = judged.child.output;
    if (KattisFamily(protocol)) {
      judged.message = ReadFile(files_ / "feedback/judgemessage.txt");
      if (judged.exit_code != 1) {
        EXPECT_EQ(ReadFile(files_ / "feedback/teammessage.txt"),
                  judged.message.substr(0, judged.message.find('\n') + 1));
      }
    } else if (protocol == "pcms2") {
#if CHECKERS_HAVE_EXPAT
      testsupport::XmlResult parsed;
      std::string xml = ReadFile(files_ / "result.xml");
      EXPECT_TRUE(testsupport::ParsesAsXml(xml, &parsed)) << xml;
      judged.message = parsed.text;
#endif
      EXPECT_EQ(judged.child.error_output, "\nSee file to check exit message\n");
    } else if (TestlibFamily(protocol)) {
      // A judge error that leaves standard error empty tells it on
      // standard output.
      judged.message = FromTestlibWords(judged.child.error_output.empty()
                                            ? judged.child.output
                                            : judged.child.error_output);
    } else if (protocol == "sio2" && judged.exit_code == 0) {
      judged.message = judged.child.error_output;
      std::string headline = judged.message.substr(0, judged.message.find('\n'));
      bool accepted = headline.rfind("accepted: ", 0) == 0;
      EXPECT_EQ(judged.child.output,
                (accepted ? "OK\n" : "WRONG\n") + headline + (accepted ? "\n100\n" : "\n0\n"));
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
    if (protocol == "pcms2") {
      std::string xml = ReadFile(files_ / "result.xml");
      EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = \"",
                          0),
                0u);
      EXPECT_EQ(xml.find('\n'), xml.size() - 1) << "not one line: " << xml;
    }
    EXPECT_TRUE(testsupport::IsValidUtf8(judged.message)) << judged.message;
    EXPECT_FALSE(judged.child.timed_out);
    return judged;
  }

  // How a judge starts checkjudge: in a read-only directory, with TMPDIR
  // (TMP and TEMP on Windows, where wine keeps its server's socket under
  // TMPDIR) where a run may make its directory.
  testsupport::ChildOptions Options() const {
    testsupport::ChildOptions child;
    child.directory = start_.path();
    if (testsupport::TestingWindowsPrograms()) {
      child.environment = {"TMP=" + tmp_.path(), "TEMP=" + tmp_.path()};
    } else {
      child.environment = {"TMPDIR=" + tmp_.path()};
    }
    child.environment.push_back("EJUDGE_TEST_NUM");  // unset, as outside ejudge
    child.environment.insert(child.environment.end(), environment_.begin(), environment_.end());
    return child;
  }

  void TearDown() override {
    EXPECT_TRUE(testsupport::ListDirectory(tmp_.path()).empty()) << "left in TMPDIR";
    EXPECT_TRUE(testsupport::ListDirectory(start_.path()).empty()) << "written where started";
    chmod(start_.path().c_str(), 0755);
  }

  testsupport::TempDir files_;  // the judge's files
  testsupport::TempDir tmp_;    // TMPDIR of the run
  testsupport::TempDir start_;  // where the judge starts checkjudge, read-only
  std::string answer_ = "the jury's answer";   // the correct-answer file
  bool answer_missing_ = false;                // passed, but not there
  std::vector<std::string> environment_;       // more for the child's environment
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
       "accepted: no two numbers differ in one digit: Совпадений не обнаружено!"},
      {"wrong answer", "codecheck", {}, kCodeInput, kCodeWrong, false, kWrong,
       "wrong answer: 2 error lines (numbers one digit apart), the first 00 and 01"},
      {"wrong count", "codecheck", {}, kCodeInput, "1\n", false, kWrong,
       "wrong answer: the number of lines is not the one the input asks for: Число строк"},
      {"malformed output", "codecheck", {}, kCodeInput, "1x\n", false, kPresentation,
       "presentation error: the contestant's output holds a malformed number"},
      {"missing output", "codecheck", {}, kCodeInput, "", true, kPresentation,
       "presentation error: the contestant's output is missing"},
      {"malformed input", "codecheck", {}, "ten\n", kCodeGood, false, kJudgeError,
       "judge error: the task input holds a malformed number"},
      {"segcheck accepted", "segcheck", {"--test", "1"}, kSegInput, kSegGood, false, kAccepted,
       "accepted: the segments are listed, chosen once and apart: Тест прошел"},
      {"segcheck wrong", "segcheck", {"--test", "1"}, kSegInput, kSegWrong, false, kWrong,
       "wrong answer: 1 problem line: answer line 2 is no listed segment"},
      {"segcheck malformed output", "segcheck", {"--test", "1"}, kSegInput, "2\n1 3\n6 x\n",
       false, kPresentation, "presentation error: the contestant's output holds a malformed"},
      {"segcheck malformed input", "segcheck", {"--test", "1"}, "2\n1 3\n6 x\n", kSegGood, false,
       kJudgeError, "judge error: the task input holds a malformed number"},
      {"segcheck without a test", "segcheck", {}, kSegInput, kSegGood, false, kJudgeError,
       "judge error: segcheck needs a test number"},
      {"segcheck test 9", "segcheck", {"--test", "9"}, kSegInput, kSegGood, false, kJudgeError,
       "judge error: segcheck refused its test number: Ошибка в параметре!"},
  };
  for (const char* protocol : kProtocols) {
    for (const VerdictCase& c : cases) {
      if (c.output_missing && KattisFamily(protocol)) continue;  // stdin is there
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
  // LF alone ends no line: the raw answer reads as one line.
  EXPECT_EQ(Judge("testlib", "codecheck", kCodeInput, kCodeGood, {"--raw"}).exit_code, 1);
  std::string crlf = "0\r\n19\r\n28\r\n37\r\n46\r\n55\r\n64\r\n73\r\n82\r\n91\r\n";
  EXPECT_EQ(Judge("testlib", "codecheck", kCodeInput, crlf, {"--raw"}).exit_code, 0);
}

TEST_F(CheckjudgeTest, ConvertsLineEndsOnceAndAcrossBlocks) {
  // A CR at the last byte of a 64 KiB block and its LF at the first of the
  // next stay one line end; a second CR would make an eleventh line.
  std::string across = "0" + std::string(65534, ' ') + "\r\n19\n28\r\n37\n46\n55\n64\n73\n82\n91\n";
  EXPECT_EQ(Judge("ejudge", "codecheck", kCodeInput, across).exit_code, 0);
  // An empty line between LF lines counts as one, as its CR LF form does.
  EXPECT_EQ(Judge("ejudge", "codecheck", kCodeInput, "0\n19\n\n28\n").exit_code, 5);
}

// Answers of many blocks go through the read ahead: line ends of every
// form, the first LF without its CR far into the file or right at a block's
// end, a wrong line near the end; each judged as its CR LF form is.
TEST_F(CheckjudgeTest, JudgesLongAnswersOfEveryLineEndAlike) {
  const int kCount = 40000;  // about 320 KB, five blocks
  // Each number with a check digit that makes its digit sum a multiple of
  // 10, so that no two differ in one digit.
  std::string crlf;
  for (int i = 0; i < kCount; ++i) {
    int sum = 0;
    for (int x = i; x > 0; x /= 10) sum += x % 10;
    crlf += std::to_string(i * 10 + (10 - sum % 10) % 10) + "\r\n";
  }
  auto lf = [](std::string text, size_t from) {
    std::string out = text.substr(0, from);
    for (size_t i = from; i < text.size(); ++i) {
      if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    }
    return out;
  };
  std::string late_bare_lf = lf(crlf, 200000);
  size_t cut = crlf.find("\r\n", 65536 - 12);
  std::string bare_lf_at_block_end = crlf.substr(0, cut) + "\n" + crlf.substr(cut + 2);
  std::string malformed = crlf;
  malformed.replace(malformed.rfind("\r\n", malformed.size() - 3) + 2, 1, "x");
  std::string input = std::to_string(kCount) + "\n";
  Judged expected_good = Judge("ejudge", "codecheck", input, crlf);
  ASSERT_EQ(expected_good.exit_code, 0) << expected_good.message;
  std::string headline = expected_good.message.substr(0, expected_good.message.find('\n'));
  Judged expected_malformed = Judge("ejudge", "codecheck", input, malformed);
  ASSERT_EQ(expected_malformed.exit_code, 4) << expected_malformed.message;
  for (const std::string* answer : {&crlf, &late_bare_lf, &bare_lf_at_block_end}) {
    std::string forms[] = {*answer, lf(*answer, 0)};
    for (const std::string& form : forms) {
      Judged judged = Judge("ejudge", "codecheck", input, form);
      EXPECT_EQ(judged.exit_code, 0) << judged.message.substr(0, 300);
      EXPECT_EQ(judged.message.rfind(headline + "\n", 0), 0u) << judged.message.substr(0, 300);
    }
  }
  Judged judged = Judge("ejudge", "codecheck", input, lf(malformed, 0));
  EXPECT_EQ(judged.exit_code, 4);
  EXPECT_EQ(judged.message, expected_malformed.message);
  // Raw, the LF answer is one long line.
  EXPECT_EQ(Judge("ejudge", "codecheck", input, lf(crlf, 0), {"--raw"}).exit_code, 5);
}

// A task input with no number is no task's: each judge's judge error, for
// both checkers (alone they judge it as N = 0, as they always have).
TEST_F(CheckjudgeTest, ATaskInputWithNoNumberIsTheJudgesError) {
  for (const char* protocol : kProtocols) {
    for (const std::string& input : {std::string(), std::string(" \r\n\t\n"),
                                     std::string("\x1a" "10\n"), std::string(70000, ' ')}) {
      for (const char* checker : {"codecheck", "segcheck"}) {
        Judged judged = Judge(protocol, checker, input,
                              std::string(checker) == "codecheck" ? "" : kSegGood,
                              {"--test", "1"});
        std::string message = std::string(protocol) == "cms" || std::string(protocol) == "sio2"
                                  ? judged.child.error_output
                                  : judged.message;
        EXPECT_EQ(judged.exit_code, ExitCode(protocol, kJudgeError)) << protocol << checker;
        EXPECT_EQ(message.rfind("judge error: the task input holds no number", 0), 0u)
            << protocol << " " << checker << ": " << message;
      }
    }
  }
  // A 0 is a number: the answer is judged against it.
  Judged zero = Judge("ejudge", "codecheck", "\n0\n", "");
  EXPECT_EQ(zero.exit_code, 5) << zero.message;
}

// CMS runs a checker with the worker's environment: a TMPDIR that is gone
// or no directory costs no run, and only --keep says where it went.
TEST_F(CheckjudgeTest, AnUnusableTmpdirFallsBackToTmp) {
  SKIP_FOR_WINDOWS_PROGRAMS("TMPDIR is the POSIX one");
  for (const std::string& tmpdir : {std::string("/nonexistent/tmp"), files_ / "input"}) {
    environment_ = {"TMPDIR=" + tmpdir};
    WriteFile(files_ / "input", kCodeInput);
    Judged quiet = Judge("ejudge", "codecheck", kCodeInput, kCodeGood);
    EXPECT_EQ(quiet.exit_code, 0) << quiet.message;
    EXPECT_EQ(quiet.message.find("TMPDIR"), std::string::npos) << quiet.message;
    Judged kept = Judge("ejudge", "codecheck", kCodeInput, kCodeGood, {"--keep"});
    EXPECT_EQ(kept.exit_code, 0) << kept.message;
    EXPECT_NE(kept.message.find("cannot make a run directory in " + tmpdir), std::string::npos)
        << kept.message;
    EXPECT_NE(kept.message.find("the run directory is made in /tmp\n"), std::string::npos)
        << kept.message;
    size_t at = kept.message.find("the run directory is /tmp/checkjudge.");
    ASSERT_NE(at, std::string::npos) << kept.message;
    std::string directory = kept.message.substr(at + 21, 22);
    EXPECT_TRUE(std::filesystem::exists(directory + "/output2.txt")) << directory;
    std::filesystem::remove_all(directory);
  }
}

// At the open files limit no run directory is left: it is removed by the
// names in it, which needs no descriptor.
TEST_F(CheckjudgeTest, TheOpenFilesLimitLeavesNoRunDirectory) {
  SKIP_FOR_WINDOWS_PROGRAMS("RLIMIT_NOFILE");
  // Whatever the verdict (the result file may find no descriptor either).
  WriteFile(files_ / "input", kCodeInput);
  WriteFile(files_ / "output", kCodeGood);
  const std::vector<std::string> runs[] = {
      {"testlib", "codecheck", files_ / "input", files_ / "output", files_ / "input"},
      {"ejudge", "codecheck", files_ / "input", files_ / "output"},
      {"cms", "codecheck", files_ / "input", files_ / "input", files_ / "output"},
  };
  for (long limit : {4, 5, 6, 7, 8}) {
    for (const std::vector<std::string>& arguments : runs) {
      testsupport::ChildOptions child = Options();
      child.open_files_limit = limit;
      testsupport::RunCheckjudge(CHECKJUDGE_PATH, arguments, child);
      EXPECT_TRUE(testsupport::ListDirectory(tmp_.path()).empty()) << arguments[0] << " " << limit;
    }
  }
}

// Where the run is kept: the run directory with the work file under its name.
TEST_F(CheckjudgeTest, KeepLeavesTheRunDirectoryWithTheWorkFile) {
  std::string work = files_ / "work";
  ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
  Judged kept = Judge("ejudge", "codecheck", kCodeInput, kCodeGood, {"--keep", "--workdir", work});
  EXPECT_EQ(kept.exit_code, 0) << kept.message;
  std::vector<std::string> made = testsupport::ListDirectory(work);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_NE(kept.child.error_output.find(work + "/" + made[0]), std::string::npos);
  EXPECT_EQ(testsupport::ListDirectory(work + "/" + made[0]),
            std::vector<std::string>{"output2.txt"});
  EXPECT_EQ(ReadFile(work + "/" + made[0] + "/output2.txt").size(), 10u * 11);
  std::filesystem::remove_all(work + "/" + made[0]);
}

// The checker's own program name, or a path to it, chooses it; nothing is
// started, so a relative name works from anywhere and PATH plays no part.
TEST_F(CheckjudgeTest, AnyNameOfACheckerChoosesIt) {
  SKIP_FOR_JUDGE_PROGRAMS(
      "a judge program holds one checker, not chosen by its name; run against checkjudge");
  for (const char* program : {"./codecheck", "build/codecheck", "/nowhere/codecheck-1.0",
                              "codecheck.exe"}) {
    Judged judged = Judge("ejudge", program, kCodeInput, kCodeGood);
    EXPECT_EQ(judged.exit_code, 0) << program << ": " << judged.message;
  }
  Judged other = Judge("ejudge", "./checker", kCodeInput, kCodeGood);
  EXPECT_EQ(other.exit_code, 6);
  EXPECT_EQ(other.message.rfind("judge error: the program ./checker is neither", 0), 0u);
}

// Only a missing output is the contestant's: an output the judge made
// unreadable is the judge's error.
TEST_F(CheckjudgeTest, AnUnreadableOutputIsTheJudgesError) {
  SKIP_FOR_WINDOWS_PROGRAMS("POSIX devices, FIFOs and modes");
  std::string directory = files_ / "a-directory";
  ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
  std::string write_only = files_ / "write-only";
  WriteFile(write_only, kCodeGood);
  ASSERT_EQ(chmod(write_only.c_str(), 0200), 0);
  struct Case {
    std::string path;
    const char* why;
  } cases[] = {
      {"/dev/zero", "neither a file nor a pipe"},
      {directory, "is a directory"},
      {files_ / (std::string(300, 'n')), "File name too long"},
      {files_ / "input/under-a-file", "Not a directory"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  if (geteuid() != 0) all.push_back({write_only, "Permission denied"});  // root reads anyway
  for (const Case& c : all) {
    for (const char* protocol : {"testlib", "ejudge", "cms"}) {
      Judged judged = JudgePath(protocol, c.path);
      EXPECT_EQ(judged.exit_code, ExitCode(protocol, kJudgeError)) << protocol << " " << c.path;
      std::string message = std::string(protocol) == "cms" ? judged.child.error_output
                                                           : judged.message;
      EXPECT_EQ(message.rfind("judge error: the contestant's output cannot be read", 0), 0u)
          << message;
      EXPECT_NE(message.find(c.why), std::string::npos) << message;
    }
  }
  // Kattis: standard input closed.
  testsupport::ChildOptions closed = Options();
  closed.close_input = true;
  WriteFile(files_ / "input", kCodeInput);
  ChildResult result = testsupport::RunCheckjudge(
      CHECKJUDGE_PATH,
      {"kattis", "codecheck", files_ / "input", files_ / "input", files_ / "feedback"}, closed);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(ReadFile(files_ / "feedback/judgemessage.txt")
                .rfind("judge error: the contestant's output cannot be read", 0),
            0u);
}

// A FIFO whose writer holds it open and writes nothing: the open, then the
// read, wait; the timeout or a stop signal breaks them off at once.
TEST_F(CheckjudgeTest, ATimeoutOrAStopBreaksOffAWaitingRead) {
  SKIP_FOR_WINDOWS_PROGRAMS("POSIX FIFOs and signals");
  std::string fifo = files_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  WriteFile(files_ / "input", kCodeInput);
  struct Case {
    const char* what;
    bool writer;          // a writer holds the FIFO open
    bool kattis;          // the FIFO is standard input
    int stop_signal;      // sent after 0.5 s; 0: --timeout 0.5 instead
    int lines = 0;        // lines the writer gives first, of an answer of 100000
  } cases[] = {
      {"open, timeout", false, false, 0},
      {"read, timeout", true, false, 0},
      {"standard input, timeout", true, true, 0},
      {"read, SIGTERM", true, false, SIGTERM},
      {"open, SIGINT", false, false, SIGINT},
      {"standard input, SIGHUP", true, true, SIGHUP},
      // Enough lines that the work file is written beside the reading.
      {"read after 30000 lines, timeout", true, false, 0, 30000},
      {"read after 30000 lines, SIGTERM", true, false, SIGTERM, 30000},
  };
  for (const Case& c : cases) {
    WriteFile(files_ / "input", c.lines > 0 ? "100000\n" : kCodeInput);
    int writer = c.writer ? open(fifo.c_str(), O_RDWR) : -1;
    std::thread lines;
    if (c.lines > 0) {
      lines = std::thread([&] {
        std::string text;
        for (int i = 0; i < c.lines; ++i) text += std::to_string(100000 + i * 7) + "\n";
        for (size_t done = 0; done < text.size();) {
          ssize_t n = write(writer, text.data() + done, text.size() - done);
          if (n <= 0) break;
          done += static_cast<size_t>(n);
        }
      });
    }
    testsupport::ChildOptions child = Options();
    std::vector<std::string> arguments;
    if (c.kattis) {
      child.input_file = fifo;
      arguments = {"kattis", "codecheck", files_ / "input", files_ / "input", files_ / "feedback"};
    } else {
      arguments = {"ejudge", "codecheck", files_ / "input", fifo};
    }
    if (c.stop_signal == 0) {
      arguments.insert(arguments.end(), {"--timeout", "0.5"});
    } else {
      child.interrupt_after_seconds = 0.5;
      child.interrupt_signal = c.stop_signal;
    }
    child.timeout_seconds = 10;
    auto start = std::chrono::steady_clock::now();
    ChildResult result =
        testsupport::RunCheckjudge(CHECKJUDGE_PATH, arguments, child);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (lines.joinable()) lines.join();
    if (writer >= 0) close(writer);
    EXPECT_FALSE(result.timed_out) << c.what;
    EXPECT_LT(seconds, 1.5) << c.what;
    if (c.stop_signal == 0) {
      EXPECT_EQ(result.exit_code, c.kattis ? 1 : 6) << c.what;
      std::string message =
          c.kattis ? ReadFile(files_ / "feedback/judgemessage.txt") : result.error_output;
      EXPECT_EQ(message.rfind("judge error: the checker ran longer than the time limit of 0.5 s", 0),
                0u)
          << c.what << ": " << message;
    } else {
      EXPECT_EQ(result.exit_code, 128 + c.stop_signal) << c.what;
    }
  }
}

// SIGKILL gives checkjudge no chance to clean up: the work file has lost
// its name, and the run directory with it, before the answer is read; the
// scratch file of a long answer (more than 10^7 + 1 lines) never had one.
TEST_F(CheckjudgeTest, SigkillLeavesNothingBehind) {
  SKIP_FOR_WINDOWS_PROGRAMS("POSIX signals");
  for (const std::string& input : {kCodeInput, std::string("10000002\r\n")}) {
    std::string fifo = files_ / "fifo";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    WriteFile(files_ / "input", input);
    int writer = open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "0\r\n19\r\n", 7), 7);
    testsupport::ChildOptions child = Options();
    child.interrupt_after_seconds = 0.5;
    child.interrupt_signal = SIGKILL;
    ChildResult result = testsupport::RunCheckjudge(
        CHECKJUDGE_PATH, {"ejudge", "codecheck", files_ / "input", fifo}, child);
    close(writer);
    EXPECT_EQ(result.signal, SIGKILL) << input;
    EXPECT_TRUE(testsupport::ListDirectory(tmp_.path()).empty()) << "left in TMPDIR: " << input;
  }
}

// A contestant's dense answer gives a report of millions of lines: the
// judge gets its verdict and a message within its budget, in flat memory.
TEST_F(CheckjudgeTest, ADenseAnswerGetsAVerdictAndAShortMessage) {
  std::string answer;
  for (int i = 100000; i < 200000; ++i) answer += std::to_string(i) + "\n";
  // What each judge keeps, counted as it counts: Hydro in characters (all
  // of them in the Basic Multilingual Plane here), the rest in bytes.
  const struct {
    const char* protocol;
    size_t budget;
  } judges[] = {{"testlib", 30000}, {"pcms2", 30000}, {"hydro", 1024},  {"kattis", 48000},
                {"ejudge", 60000},  {"cms", 48000},   {"hustoj", 16384}, {"qduoj", 30000},
                {"libreoj", 256},   {"uoj", 100}};
  for (const auto& [protocol, budget] : judges) {
    testsupport::ChildOptions limits;
#if !defined(__SANITIZE_ADDRESS__)
    limits.address_space_limit_bytes = 2L << 30;  // DOMjudge's
#endif
    Judged judged = Judge(protocol, "codecheck", "100000\n", answer, {}, false, limits);
    EXPECT_EQ(judged.exit_code, ExitCode(protocol, kWrong)) << protocol;
    std::string name = protocol;
    std::string channel = KattisFamily(name) ? judged.message
                          : name == "pcms2"  ? ReadFile(files_ / "result.xml")
                                             : judged.child.error_output;
    size_t size = channel.size();
    if (name == "hydro" || name == "uoj") {
      size = 0;
      for (char c : channel) size += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    EXPECT_LE(size, budget + (name == "cms" ? 64 : 0)) << protocol;
    EXPECT_GT(size, budget / 2) << protocol;
    EXPECT_EQ(judged.message.rfind("wrong answer: ", 0), 0u) << judged.message.substr(0, 200);
    if (budget < 1024) continue;  // room for the headline and a line or two
    std::string end = name == "pcms2" ? "." : "\n";
    EXPECT_NE(judged.message.find(" bytes) not shown]" + end), std::string::npos) << protocol;
    EXPECT_NE(judged.message.find(name == "pcms2" ? "ошибок! Тест не пройден."
                                                  : "ошибок! Тест не пройден.\n"),
              std::string::npos)
        << protocol;
  }
  // --message-limit sets another budget.
  Judged small = Judge("ejudge", "codecheck", "100000\n", answer, {"--message-limit", "1000"});
  EXPECT_LE(small.message.size(), 1000u);
  EXPECT_EQ(small.exit_code, 5);
}

// Paths of letters outside the ANSI code page (Cyrillic and Chinese under
// wine's Western one) reach the files whole, and the message names them.
TEST_F(CheckjudgeTest, APathOfAnyLettersWorks) {
  std::string folder = files_ / "Тест 答案";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  WriteFile(folder + "/input", kCodeInput);
  WriteFile(folder + "/output", kCodeGood);
  testsupport::ChildOptions child = Options();
  ChildResult good = testsupport::RunCheckjudge(
      CHECKJUDGE_PATH, {"ejudge", "codecheck", folder + "/input", folder + "/output"}, child);
  EXPECT_EQ(good.exit_code, 0) << good.error_output;
  ChildResult missing = testsupport::RunCheckjudge(
      CHECKJUDGE_PATH, {"ejudge", "codecheck", folder + "/input", folder + "/none"}, child);
  EXPECT_EQ(missing.exit_code, 4);  // the contestant's missing output
  std::string feedback = folder + "/feedback/";
  ASSERT_EQ(mkdir(feedback.c_str(), 0755), 0);
  child.input_file = folder + "/output";
  ChildResult kattis = testsupport::RunCheckjudge(
      CHECKJUDGE_PATH, {"kattis", "codecheck", folder + "/input", folder + "/input", feedback},
      child);
  EXPECT_EQ(kattis.exit_code, 42);
  EXPECT_EQ(ReadFile(feedback + "judgemessage.txt").rfind("accepted: ", 0), 0u);
}

// A path's control bytes and bytes of no UTF-8 character reach neither the
// message nor the XML result file as they are.
TEST_F(CheckjudgeTest, MessagesStayValidWhateverAPathHolds) {
  SKIP_FOR_WINDOWS_PROGRAMS("POSIX file names are bytes");
  std::string odd = files_ / "out\x01\x1b[1m\xff\xfe";
  ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
  Judged judged = JudgePath("pcms2", odd);
  EXPECT_EQ(judged.exit_code, 3);
  std::string xml = ReadFile(files_ / "result.xml");
  EXPECT_TRUE(WellFormedXml(xml)) << xml;
  for (char c : xml) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 && c != '\n') << xml;
  EXPECT_NE(xml.find("out\\x01\\x1B[1m\\xFF\\xFE"), std::string::npos) << xml;
}

// testlib's result file stays well-formed XML of at most --message-limit
// bytes whatever a path holds: U+FFFE and U+FFFF, which XML has not, and
// characters that take five bytes as entities.
TEST_F(CheckjudgeTest, TheResultFileIsWellFormedAndWithinTheLimit) {
  SKIP_FOR_WINDOWS_PROGRAMS("POSIX file names are bytes");
  struct Case {
    std::string input;
    std::vector<std::string> options;
    size_t limit;
  } cases[] = {
      {files_ / "x\xef\xbf\xbf\xef\xbf\xbe", {}, 30000},
      {files_ / std::string(100, '&'), {"--message-limit", "256"}, 256},
      {files_ / (std::string(60, '<') + "\xd0\x96\xe2\x95\x90"), {"--message-limit", "300"}, 300},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"testlib", "codecheck"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {c.input, files_ / "output", files_ / "answer",
                                       files_ / "result.xml", "-appes"});
    WriteFile(files_ / "output", kCodeGood);
    ChildResult result = testsupport::RunCheckjudge(CHECKJUDGE_PATH, arguments, Options());
    EXPECT_EQ(result.exit_code, 3) << result.error_output;
    std::string xml = ReadFile(files_ / "result.xml");
    EXPECT_LE(xml.size(), c.limit) << xml;
    EXPECT_TRUE(WellFormedXml(xml)) << xml;
    EXPECT_NE(xml.find("<result outcome = \"fail\">judge error: the task input cannot be read"),
              std::string::npos)
        << xml;
  }
}

// A line end in a path is escaped like any control byte: the first line
// stays one line, and the whole path follows it.
TEST_F(CheckjudgeTest, ALineEndInAPathSplitsNoLine) {
  SKIP_FOR_WINDOWS_PROGRAMS("POSIX file names are bytes");
  testsupport::ChildOptions child = Options();
  ChildResult result = testsupport::RunCheckjudge(
      CHECKJUDGE_PATH, {"ejudge", "codecheck", files_ / "no\nsuch\r", "y", "z"}, child);
  EXPECT_EQ(result.exit_code, 6);
  std::string first = result.error_output.substr(0, result.error_output.find('\n'));
  EXPECT_EQ(first.rfind("judge error: the task input cannot be read (cannot open ", 0), 0u) << first;
  EXPECT_NE(result.error_output.find("no\\x0Asuch\\x0D: "), std::string::npos)
      << result.error_output;
  EXPECT_EQ(result.error_output.find("\nsuch"), std::string::npos) << result.error_output;
}

// Memory a large --message-limit asks for and the system does not give is
// the judge's error, in the protocol's terms, not a crash.
TEST_F(CheckjudgeTest, RunningOutOfMemoryIsAJudgeError) {
  SKIP_FOR_WINDOWS_PROGRAMS("RLIMIT_AS");
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
  std::string answer;
  for (int i = 1000000; i < 1200000; ++i) answer += std::to_string(i) + "\n";
  testsupport::ChildOptions limits;
  limits.address_space_limit_bytes = 32L << 20;
  for (const char* protocol : {"testlib", "ejudge"}) {
    // The default message fits in that room; a 27 MB one does not.
    Judged judged = Judge(protocol, "codecheck", "200000\n", answer, {}, false, limits);
    EXPECT_EQ(judged.exit_code, ExitCode(protocol, kWrong)) << judged.message.substr(0, 200);
    judged = Judge(protocol, "codecheck", "200000\n", answer, {"--message-limit", "1073741824"},
                   false, limits);
    EXPECT_EQ(judged.exit_code, ExitCode(protocol, kJudgeError)) << protocol;
    EXPECT_EQ(judged.message, "judge error: checkjudge ran out of memory\n");
  }
  std::filesystem::remove(files_ / "result.xml");
}

// The feedback and result files are written as the checkers write theirs.
TEST_F(CheckjudgeTest, ALinkPlantedUnderAFeedbackFileIsRefused) {
  SKIP_FOR_WINDOWS_PROGRAMS("POSIX symbolic links");
  std::string target = files_ / "target";
  WriteFile(target, "keep me");
  ASSERT_EQ(symlink(target.c_str(), (files_ / "feedback/judgemessage.txt").c_str()), 0);
  Judged kattis = Judge("kattis", "codecheck", kCodeInput, kCodeGood);
  EXPECT_EQ(kattis.exit_code, 1);
  EXPECT_NE(kattis.child.error_output.find("cannot write"), std::string::npos);
  EXPECT_EQ(ReadFile(target), "keep me");
  unlink((files_ / "feedback/judgemessage.txt").c_str());
}

// A score that cannot reach the judge is no silent verdict.
TEST_F(CheckjudgeTest, CmsWithoutItsStandardOutputFails) {
  SKIP_FOR_WINDOWS_PROGRAMS("/dev/full");
  testsupport::ChildOptions full;
  full.output_file = "/dev/full";
  Judged judged = Judge("cms", "codecheck", kCodeInput, kCodeGood, {}, false, full);
  EXPECT_EQ(judged.exit_code, 1);
}

// Kattis's answer on a real pipe (under wine too): the pipe's end is the
// end of the answer, whether the writer pauses or not.
TEST_F(CheckjudgeTest, KattisReadsAnAnswerOnAPipeToItsEnd) {
  WriteFile(files_ / "input", kCodeInput);
  WriteFile(files_ / "answer", answer_);
  std::string path = CHECKJUDGE_PATH;
  std::vector<std::string> command = {files_ / "input", files_ / "answer", files_ / "feedback"};
  if (testsupport::TestingJudgePrograms()) {
    path = std::filesystem::path(path).parent_path() / "codecheck-kattis";
  } else {
    command.insert(command.begin(), {"kattis", "codecheck"});
  }
  path = testsupport::ProgramUnderTest(path);
  command.insert(command.begin(), path);
  const char* runner = std::getenv("CHECKERS_RUNNER");
  if (runner != nullptr && *runner != '\0' && path.size() > 4 &&
      path.compare(path.size() - 4, 4, ".exe") == 0) {
    command.insert(command.begin(), runner);
  }
  const struct {
    std::string first, rest;
    int exit_code;
  } cases[] = {
      {kCodeGood, "", 42},
      {kCodeWrong, "", 43},
      {"0\n19\n28\n37\n", "46\n55\n64\n73\n82\n91\n", 42},  // a pause between
      {"", "", 43},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {
        "-c", "{ printf %s \"$1\"; sleep 0.3; printf %s \"$2\"; } | { shift 2; exec \"$@\"; }",
        "sh", c.first, c.rest};
    arguments.insert(arguments.end(), command.begin(), command.end());
    testsupport::ChildOptions child = Options();
    child.timeout_seconds = 30;
    ChildResult result = testsupport::RunProgram("/bin/sh", arguments, child);
    EXPECT_FALSE(result.timed_out) << c.first;
    EXPECT_EQ(result.exit_code, c.exit_code) << c.first << result.error_output;
  }
}

// Standard output closed: the score cannot be written, so there is none.
TEST_F(CheckjudgeTest, CmsWithItsStandardOutputClosedFails) {
  SKIP_FOR_WINDOWS_PROGRAMS("a shell closes standard output");
  WriteFile(files_ / "input", kCodeInput);
  WriteFile(files_ / "output", kCodeGood);
  WriteFile(files_ / "answer", answer_);
  testsupport::ChildOptions child = Options();
  std::string program = CHECKJUDGE_PATH;
  std::vector<std::string> arguments = {"-c", "exec \"$0\" \"$@\" >&-"};
  if (testsupport::TestingJudgePrograms()) {
    arguments.push_back(std::filesystem::path(program).parent_path() / "codecheck-cms");
  } else {
    arguments.insert(arguments.end(), {program, "cms", "codecheck"});
  }
  arguments.insert(arguments.end(), {files_ / "input", files_ / "answer", files_ / "output"});
  ChildResult result = testsupport::RunProgram("/bin/sh", arguments, child);
  EXPECT_EQ(result.exit_code, 1) << result.error_output;
  EXPECT_NE(result.error_output.find("judge error: checkjudge cannot write its verdict"),
            std::string::npos)
      << result.error_output;
}

TEST_F(CheckjudgeTest, FindsSegcheckTheTestNumberOfEachSource) {
  struct Case {
    const char* what;
    const char* protocol;
    std::vector<std::string> options;
    std::string answer;
    std::vector<std::string> environment;
    Verdict verdict;
    bool answer_missing = false;
  } cases[] = {
      {"--test", "testlib", {"--test", "1"}, "junk", {}, kAccepted},
      {"--test over the answer", "testlib", {"--test", "2"}, "2\n1 3\n6 9\n", {}, kWrong},
      {"the answer's count", "testlib", {}, "2\n1 3\n6 9\n", {}, kAccepted},
      {"the answer's count", "kattis", {}, "2\r\n1 3\r\n6 9\r\n", {}, kAccepted},
      {"the answer's count", "cms", {}, "2\n", {}, kAccepted},
      {"the answer of test 2", "ejudge", {}, "4\n", {}, kWrong},
      {"no size of a test", "ejudge", {}, "3\n", {}, kJudgeError},
      // EJUDGE_TEST_NUM is ejudge's index of the test, which need not be
      // segcheck's: only where no correct answer is there does it count.
      {"EJUDGE_TEST_NUM", "ejudge", {}, "", {"EJUDGE_TEST_NUM=1"}, kAccepted, true},
      {"EJUDGE_TEST_NUM of another test", "ejudge", {}, "", {"EJUDGE_TEST_NUM=2"}, kWrong, true},
      {"the answer before EJUDGE_TEST_NUM", "ejudge", {}, "2\n", {"EJUDGE_TEST_NUM=2"},
       kAccepted},
      {"a malformed answer before EJUDGE_TEST_NUM", "ejudge", {}, "junk", {"EJUDGE_TEST_NUM=1"},
       kJudgeError},
      {"EJUDGE_TEST_NUM is ejudge's alone", "testlib", {}, "", {"EJUDGE_TEST_NUM=1"},
       kJudgeError, true},
  };
  for (const Case& c : cases) {
    answer_ = c.answer;
    answer_missing_ = c.answer_missing;
    environment_ = c.environment;
    Judged judged = Judge(c.protocol, "segcheck", kSegInput, kSegGood, c.options);
    EXPECT_EQ(judged.exit_code, ExitCode(c.protocol, c.verdict)) << c.what << ": " << judged.message;
  }
}

// Where segcheck's test number cannot be known, the message says which
// file told none and why; QDUOJ, which passes no correct answer, finds it
// beside the input.
TEST_F(CheckjudgeTest, SaysWhySegcheckHasNoTestNumber) {
  const struct {
    const char* protocol;
    std::string answer;
    std::string why;
  } cases[] = {
      {"testlib", "3\n", "the correct answer " + (files_ / "answer") + " holds 3 segments, not 2, 4 or 167"},
      {"hustoj", "junk", "the correct answer " + (files_ / "answer") + " holds no count"},
      {"qduoj", "", "no correct answer is passed, none is beside the input as N.out"},
  };
  for (const auto& c : cases) {
    answer_ = c.answer;
    Judged judged = Judge(c.protocol, "segcheck", kSegInput, kSegGood);
    EXPECT_EQ(judged.exit_code, ExitCode(c.protocol, kJudgeError)) << c.protocol;
    EXPECT_NE(judged.message.find("segcheck needs a test number (--test N): " + c.why),
              std::string::npos)
        << judged.message;
  }
  // QDUOJ's importer leaves N.out beside N.in; without it the name tells.
  WriteFile(files_ / "3.in", kSegInput);
  WriteFile(files_ / "3.out", "2\n1 3\n6 9\n");
  WriteFile(files_ / "2.in", kSegInput);
  WriteFile(files_ / "output", kSegGood);
  for (const auto& [input, exit_code] : {std::pair{"3.in", 0}, std::pair{"2.in", 1}}) {
    ChildResult result = testsupport::RunCheckjudge(
        CHECKJUDGE_PATH, {"qduoj", "segcheck", files_ / input, files_ / "output"}, Options());
    EXPECT_EQ(result.exit_code, exit_code) << input << ": " << result.error_output;
  }
}

// A result or feedback file that cannot be written is the judge's error,
// told on standard error with a short first line and the whole path after
// it, within the budget.
TEST_F(CheckjudgeTest, AnUnwritableResultFileIsAJudgeErrorWithinTheBudget) {
  std::string nowhere = files_ / (std::string(300, 'd') + "/result.txt");
  WriteFile(files_ / "input", kCodeInput);
  WriteFile(files_ / "output", kCodeGood);
  WriteFile(files_ / "answer", answer_);
  const struct {
    std::vector<std::string> arguments;
    int exit_code;
    std::string first;
    bool with_input = false;
  } cases[] = {
      {{"testlib", "codecheck", files_ / "input", files_ / "output", files_ / "answer", nowhere},
       3, "FAIL checkjudge cannot write the result file"},
      {{"libreoj", "codecheck", "--message-limit", "256", files_ / "input", files_ / "output",
        files_ / "answer", nowhere},
       3, "FAIL checkjudge cannot write the result file"},
      {{"domjudge", "codecheck", files_ / "input", files_ / "answer", nowhere + "/"}, 1,
       "judge error: checkjudge cannot write the team message", true},
  };
  for (const auto& c : cases) {
    testsupport::ChildOptions child = Options();
    if (c.with_input) child.input_file = files_ / "output";
    ChildResult result = testsupport::RunCheckjudge(CHECKJUDGE_PATH, c.arguments, child);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.error_output;
    std::string first = result.error_output.substr(0, result.error_output.find('\n'));
    EXPECT_EQ(first, c.first) << result.error_output;
    EXPECT_NE(result.error_output.find(std::string(40, 'd')), std::string::npos);
    EXPECT_LE(result.error_output.size(), c.arguments[2] == "--message-limit" ? 256u : 30000u);
  }
}

// A program built from a generated judge source answers as checkjudge
// does, byte for byte: exit code, standard output and error, feedback and
// result files, the checkers' failure locations included.
TEST_F(CheckjudgeTest, JudgeProgramsAnswerAsCheckjudgeDoes) {
  if (!testsupport::TestingJudgePrograms()) GTEST_SKIP()
      << "this case runs in CheckjudgeTest.AgainstTheJudgePrograms, which sets "
         "CHECKERS_JUDGE_PROGRAMS=1; here there are no judge programs to compare";
  std::string dense;
  for (int i = 1000; i < 3000; ++i) dense += std::to_string(i) + "\n";
  const struct {
    const char* checker;
    std::string input, output;
    std::vector<std::string> options;
  } answers[] = {
      {"codecheck", kCodeInput, kCodeGood, {}},
      {"codecheck", kCodeInput, kCodeWrong, {}},
      {"codecheck", kCodeInput, "0\n1x\n", {}},  // a runtime error and its location
      {"codecheck", "2000\n", dense, {"--message-limit", "2000"}},
      {"codecheck", "x\n", kCodeGood, {}},
      {"segcheck", kSegInput, kSegGood, {"--test", "1"}},
      {"segcheck", kSegInput, kSegWrong, {"--test", "1"}},
      {"segcheck", kSegInput, kSegGood, {"--test", "9"}},
  };
  for (const char* protocol : kProtocols) {
    for (const auto& answer : answers) {
      Judged judged[2];
      std::string files[2];
      for (int native = 0; native < 2; ++native) {
        if (native == 1) unsetenv("CHECKERS_JUDGE_PROGRAMS");
        std::filesystem::remove(files_ / "feedback/judgemessage.txt");
        std::filesystem::remove(files_ / "result.xml");
        judged[native] = Judge(protocol, answer.checker, answer.input, answer.output,
                               answer.options);
        setenv("CHECKERS_JUDGE_PROGRAMS", "1", 1);
        for (const char* name : {"feedback/judgemessage.txt", "result.xml"}) {
          if (std::filesystem::exists(files_ / name)) files[native] += ReadFile(files_ / name);
        }
      }
      // All alike but codecheck's elapsed time, a line of its own (in
      // testlib's result file, where a line end is written as '.', the
      // last text before the closing tag).
      auto same = [](const std::string& text) {
        static const std::regex kElapsed(
            "(^|\n|\\.)(ADMIN_MESSAGE: )?[0-9]+\\.[0-9][0-9](\n|$|</result>)");
        return std::regex_replace(text, kElapsed, "$1$2<time>$3");
      };
      std::string what = std::string(protocol) + " " + answer.checker + " " + answer.output;
      EXPECT_EQ(judged[0].exit_code, judged[1].exit_code) << what;
      EXPECT_EQ(judged[0].child.output, judged[1].child.output) << what;
      EXPECT_EQ(same(judged[0].child.error_output), same(judged[1].child.error_output)) << what;
      EXPECT_EQ(same(files[0]), same(files[1])) << what;
    }
  }
}

// preview runs the checker as each judge would and tells what that judge
// records; its own wrong command line is no judge's error.
TEST_F(CheckjudgeTest, PreviewTellsWhatEachJudgeRecords) {
  if (testsupport::TestingJudgePrograms()) GTEST_SKIP() << "preview is checkjudge's own";
  WriteFile(files_ / "input", kCodeInput);
  WriteFile(files_ / "good", kCodeGood);
  WriteFile(files_ / "wrong", kCodeWrong);
  WriteFile(files_ / "answer", "2\n");
  const struct {
    const char* judge;
    std::string output, verdict;
  } cases[] = {
      {"hydro", "good", "\"verdict\":\"Accepted\""},
      {"hydro", "wrong", "\"verdict\":\"Wrong Answer\""},
      {"libreoj", "good", "\"verdict\":\"Accepted\""},
      {"uoj", "wrong", "\"verdict\":\"Wrong Answer\""},
      {"hustoj", "good", "\"verdict\":\"Accepted\""},
      {"qduoj", "wrong", "\"verdict\":\"Wrong Answer\""},
      {"kattis", "good", "\"verdict\":\"AC\""},
  };
  for (const auto& c : cases) {
    ChildResult result = testsupport::RunCheckjudge(
        CHECKJUDGE_PATH,
        {"preview", c.judge, "codecheck", "--json", files_ / "input", files_ / c.output,
         files_ / "answer"},
        Options());
    EXPECT_EQ(result.exit_code, 0) << c.judge << result.error_output;
    EXPECT_EQ(result.output.rfind("{" + c.verdict, 0), 0u) << c.judge << ": " << result.output;
    EXPECT_TRUE(testsupport::IsValidUtf8(result.output));
  }
  ChildResult text = testsupport::RunCheckjudge(
      CHECKJUDGE_PATH, {"preview", "dmoj", "codecheck", files_ / "input", files_ / "good"},
      Options());
  EXPECT_EQ(text.output.rfind("judge: DMOJ", 0), 0u) << text.output;
  EXPECT_NE(text.output.find("\n--- the contestant sees ---\nno two numbers differ in one digit"),
            std::string::npos)
      << text.output;
  ChildResult wrong = testsupport::RunCheckjudge(CHECKJUDGE_PATH,
                                                 {"preview", "nobody", "codecheck", "in", "out"},
                                                 Options());
  EXPECT_EQ(wrong.exit_code, 2);
  EXPECT_EQ(wrong.error_output.rfind("judge error: unknown judge 'nobody'", 0), 0u);
}

// For the judge programs, too: their own first word is the judge's.
TEST_F(CheckjudgeTest, HelpAndVersionCountOnlyAlone) {
  testsupport::ChildOptions child = Options();
  EXPECT_NE(testsupport::RunCheckjudge(CHECKJUDGE_PATH, {"ejudge", "codecheck", "in",
                                                         "/nonexistent", "--version"},
                                       child).exit_code, 0);
  // Here "--help" names the correct-answer file, never read for codecheck.
  EXPECT_NE(testsupport::RunCheckjudge(CHECKJUDGE_PATH, {"testlib", "codecheck", "in", "out",
                                                         "--help"},
                                       child).exit_code, 0);
  EXPECT_NE(testsupport::RunCheckjudge(CHECKJUDGE_PATH, {"cms", "codecheck", "--version"},
                                       child).exit_code, 0);
  if (testsupport::TestingJudgePrograms()) return;
  EXPECT_EQ(testsupport::RunCheckjudge(CHECKJUDGE_PATH, {"--version"}, child).exit_code, 0);
  EXPECT_EQ(testsupport::RunCheckjudge(CHECKJUDGE_PATH, {"--help"}, child).exit_code, 0);
}

TEST_F(CheckjudgeTest, AWrongCommandLineIsAJudgeError) {
  testsupport::ChildOptions child = Options();
  // The first line is short, the usage text names the program.
  ChildResult wrong = testsupport::RunCheckjudge(CHECKJUDGE_PATH, {"testlib", "codecheck", "in"}, child);
  EXPECT_EQ(wrong.error_output.rfind("FAIL testlib passes: input output answer", 0), 0u);
  EXPECT_NE(wrong.error_output.find(testsupport::TestingJudgePrograms()
                                        ? "\nusage: codecheck-testlib [OPTIONS] "
                                        : "\nusage: checkjudge JUDGE PROGRAM"),
            std::string::npos)
      << wrong.error_output;
  if (!testsupport::TestingJudgePrograms()) {
    std::string protocol(200, 'p');
    ChildResult unknown = testsupport::RunCheckjudge(CHECKJUDGE_PATH, {protocol, "codecheck"}, child);
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_EQ(unknown.error_output.rfind("judge error: unknown judge\njudge error: unknown "
                                         "judge '" + protocol + "' (checkjudge --judges lists "
                                         "them)\nusage: ", 0),
              0u)
        << unknown.error_output;
  }
  EXPECT_EQ(testsupport::RunCheckjudge(CHECKJUDGE_PATH, {"testlib", "codecheck", "in"}, child).exit_code, 3);
  EXPECT_EQ(testsupport::RunCheckjudge(CHECKJUDGE_PATH, {"ejudge", "segcheck", "--test"}, child).exit_code, 6);
  if (testsupport::TestingJudgePrograms()) return;  // they hold one checker
  EXPECT_EQ(testsupport::RunCheckjudge(CHECKJUDGE_PATH, {"ejudge", "nocheck", "in", "out"}, child).exit_code, 6);
}

}  // namespace
