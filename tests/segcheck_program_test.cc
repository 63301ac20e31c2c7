// segcheck as users run it: the real program in a directory of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "chkio/cp866.h"
#include "chkio/platform.h"
#include "segcheck/segcheck.h"
#include "testsupport/child.h"
#include "testsupport/fault_platform.h"
#include "testsupport/files.h"
#include "testsupport/report_text.h"

namespace {

using chkio::Cp866;
using testsupport::ChildResult;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Reports are compared byte for byte, so each expected text goes through Cp866 and carries its own
// CR LF.
const std::string kGiveTestNumber(Cp866(u8"Задайте номер теста!\r\n"));
const std::string kParameterError(Cp866(u8"Ошибка в параметре!\r\n"));
const std::string kWrongCount(Cp866(u8"число отрезков не совпало\r\n"));
const std::string kPassed(Cp866(u8"Тест прошел\r\n"));
const std::string kFailed = std::string(Cp866(u8"Тест ")) + "\x07" +
                            std::string(Cp866(u8"НЕ прошел\r\n"));

std::string Header(int test) { return "Test N " + std::to_string(test) + "\r\n"; }
std::string WrongSegment(int line) {
  return std::string(Cp866(u8"неправильный отрезок N ")) + std::to_string(line) +
         "\r\n";
}
// The number is that of the later segment of an overlapping pair: {1, 3} and {3, 5} give 2.
std::string Intersects(int position) {
  return std::string(Cp866(u8"отрезок N ")) + std::to_string(position) +
         std::string(Cp866(u8" пересекает")) + "\r\n";
}

// A list of segments as a file: the count line, then one segment a line.
std::string SegmentFile(const std::vector<std::pair<int, int>>& segments,
                        const std::string& line_end = "\r\n") {
  // The count is taken from the list, so a case whose count disagrees with its lines has to spell
  // out the file text by hand.
  std::string text = std::to_string(segments.size()) + line_end;
  for (const auto& [left, right] : segments) {
    text += std::to_string(left) + " " + std::to_string(right) + line_end;
  }
  return text;
}

const std::regex& kRuntimeError = testsupport::RuntimeErrorMessage();

class SegcheckTest : public ::testing::Test {
 protected:
  // The options come by value because the directory is set here, replacing one from the caller;
  // the program finds input.txt and output.txt by name in that directory.
  ChildResult Run(std::vector<std::string> arguments,
                  testsupport::ChildOptions options = {}) {
    options.directory = dir_.path();
    return testsupport::RunProgram(testsupport::ProgramUnderTest(SEGCHECK_PATH), arguments, options);
  }
  ChildResult Check(int test, const std::string& input, const std::string& output) {
    WriteFile(dir_ / "input.txt", input);
    WriteFile(dir_ / "output.txt", output);
    return Run({std::to_string(test)});
  }
  testsupport::TempDir dir_;
};

TEST_F(SegcheckTest, ChecksTheCommandLine) {
  // Test 1 with a correct answer, so a valid argument ends in "passed".
  WriteFile(dir_ / "input.txt", SegmentFile({{1, 3}, {6, 9}}));
  WriteFile(dir_ / "output.txt", SegmentFile({{1, 3}, {6, 9}}));
  // The accepted values show the number reduced to 16 bits before the range check: 65537 - 65536 =
  // 1 and -65535 + 65536 = 1. 2147483647 fits in 32 bits but leaves 65535, or -1 signed, which is
  // no test, while 2147483648 does not fit at all. A single argument holding "3 4" gets the same
  // answer as two arguments.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"65537"}, Header(1) + kPassed},
      {{"-65535"}, Header(1) + kPassed},
      {{"0"}, kParameterError},
      {{"5"}, kParameterError},
      {{"-1"}, kParameterError},
      {{"$a"}, kParameterError},
      {{"3x"}, kParameterError},
      {{"+"}, kParameterError},
      {{"-"}, kParameterError},
      {{"$"}, kParameterError},
      {{"-$"}, kParameterError},
      {{"+-3"}, kParameterError},
      {{"3.0"}, kParameterError},
      {{"2147483648"}, kParameterError},
      {{"2147483647"}, kParameterError},
      {{"$123456789"}, kParameterError},
      {{}, kGiveTestNumber},
      {{"3", "4"}, kGiveTestNumber},
      {{"3 4"}, kGiveTestNumber},
      {{" \t1\t "}, Header(1) + kPassed},
  };
  for (const auto& [arguments, report] : cases) {
    ChildResult result = Run(arguments);
    std::string shown = arguments.empty() ? "(none)" : arguments[0];
    // A refused command line also ends with 0, so only the report tells the outcomes apart.
    EXPECT_EQ(result.exit_code, 0) << shown;
    EXPECT_EQ(result.output, report) << shown;
  }
}

TEST_F(SegcheckTest, ShowsTheConvertedTestNumber) {
  // A count of 0 is wrong for test 3, so every spelling ends in the same report and only the
  // number in the header is at stake.
  WriteFile(dir_ / "input.txt", "0\r\n");
  WriteFile(dir_ / "output.txt", "0\r\n");
  for (const char* argument : {"3", "+3", "003", "$3", "$03"}) {
    ChildResult result = Run({argument});
    EXPECT_EQ(result.output, Header(3) + kWrongCount + kFailed) << argument;
  }
}

struct AnswerCase {
  const char* what;
  int test;
  std::vector<std::pair<int, int>> input;
  std::string output;
  std::string report;  // after the header line
};

// The cases pin the order of judging: the count first, then each segment against the input, and
// overlaps only when no segment was wrong. A segment given twice is refused the second time, even
// if the input lists it twice.
TEST_F(SegcheckTest, JudgesAnswers) {
  const std::vector<std::pair<int, int>> two = {{1, 3}, {6, 9}};
  // In 16 bits 65537 becomes 1 and -65530 becomes 6. Lines past the end of the file read as 0 0,
  // so "5 6" under a count of 2 passes against an input that holds {0, 0}. The LF-only file is a
  // single line to the program, so both its segments read as 0 0 and are wrong.
  const AnswerCase cases[] = {
      {"order within the answer does not matter", 1, two,
       SegmentFile({{6, 9}, {1, 3}}), kPassed},
      {"a wrong count", 1, two, SegmentFile({{1, 3}}), kWrongCount + kFailed},
      {"a negative count", 1, two, "-2\r\n", kWrongCount + kFailed},
      {"a count above 500 with garbage after it", 1, two, "600\r\nx y\r\n",
       kWrongCount + kFailed},
      {"touching segments intersect", 1, {{1, 3}, {3, 5}},
       SegmentFile({{1, 3}, {3, 5}}), Intersects(2) + kFailed},
      {"equal left ends keep their answer order", 2,
       {{1, 5}, {1, 3}, {4, 6}, {9, 9}},
       SegmentFile({{1, 5}, {1, 3}, {4, 6}, {9, 9}}), Intersects(2) + kFailed},
      {"the same segment twice, though listed twice", 1, {{1, 3}, {1, 3}},
       SegmentFile({{1, 3}, {1, 3}}), WrongSegment(2) + kFailed},
      {"every wrong line, and no intersection test", 1, two,
       SegmentFile({{2, 3}, {1, 3}}).substr(0, 3) + "1 3\r\n0 0\r\n",
       WrongSegment(2) + kFailed},
      {"several wrong lines", 2, {{1, 3}, {6, 9}, {10, 11}, {12, 13}},
       SegmentFile({{0, 0}, {1, 3}, {7, 7}, {1, 3}}),
       WrongSegment(1) + WrongSegment(3) + WrongSegment(4) + kFailed},
      {"negative ends compare signed", 1, {{-5, -1}, {0, 3}},
       SegmentFile({{0, 3}, {-5, -1}}), kPassed},
      {"a segment with its ends reversed", 1, {{5, 1}, {6, 9}},
       SegmentFile({{6, 9}, {5, 1}}), kPassed},
      {"16-bit wrap alike in both files", 1, {{65537, 3}, {-65530, 7}},
       "2\r\n1 3\r\n6 7\r\n", kPassed},
      {"no input segments", 1, {}, SegmentFile({{1, 3}, {6, 9}}),
       WrongSegment(1) + WrongSegment(2) + kFailed},
      {"fewer lines than the count announces", 1, {{0, 0}, {5, 6}},
       "2\r\n5 6\r\n", kPassed},
      {"CR-only line ends", 1, two, "2\r6 9\r1 3\r", kPassed},
      {"LF-only line ends are one line", 1, two, "2\n1 3\n6 9\n",
       WrongSegment(1) + WrongSegment(2) + kFailed},
  };
  for (const AnswerCase& c : cases) {
    ChildResult result = Check(c.test, SegmentFile(c.input), c.output);
    EXPECT_EQ(result.exit_code, 0) << c.what;
    EXPECT_EQ(result.output, Header(c.test) + c.report) << c.what;
  }
}

TEST_F(SegcheckTest, JudgesAFullSizeAnswerForTest3) {
  // 167 disjoint segments hidden among 133 that overlap them.
  std::vector<std::pair<int, int>> input, chosen;
  // Each chosen segment starts 10 after the one before and is 5 long: -800..-795, -790..-785 and
  // so on up to 860..865, so no two touch.
  for (int i = 0; i < 167; ++i) chosen.push_back({10 * i - 800, 10 * i - 795});
  input = chosen;
  // Each of these runs from inside one chosen segment into the next: for i = 0, -797..-788 meets
  // both -800..-795 and -790..-785.
  for (int i = 0; i < 133; ++i) input.push_back({10 * i - 797, 10 * i - 788});
  std::mt19937 random(7);
  std::shuffle(input.begin(), input.end(), random);
  std::vector<std::pair<int, int>> answer = chosen;
  std::shuffle(answer.begin(), answer.end(), random);

  EXPECT_EQ(Check(3, SegmentFile(input), SegmentFile(answer)).output,
            Header(3) + kPassed);
  EXPECT_EQ(Check(4, SegmentFile(input), SegmentFile(answer, "\r")).output,
            Header(4) + kPassed);

  // Swap the 11th chosen segment from the left for one that overlaps the 12th.
  std::vector<std::pair<int, int>> wrong = chosen;
  // At index 10, -700..-695 becomes -697..-688, which reaches into the 12th segment, -690..-685,
  // but stays clear of the 10th, -710..-705. The new segment is in the input too, since 10 < 133,
  // so the answer fails on the overlap alone.
  wrong[10] = {10 * 10 - 797, 10 * 10 - 788};
  std::string expected = Header(3) + Intersects(12) + kFailed;
  EXPECT_EQ(Check(3, SegmentFile(input), SegmentFile(wrong)).output, expected);
}

TEST_F(SegcheckTest, AMissingInputStopsAfterTheHeader) {
  WriteFile(dir_ / "output.txt", "2\r\n");
  ChildResult result = Run({"1"});
  EXPECT_EQ(result.exit_code, 2);
  std::smatch match;
  ASSERT_TRUE(std::regex_search(result.output, match, kRuntimeError)) << result.output;
  EXPECT_EQ(match[1], "002");
  // Nothing but the header may stand before the message: it is out before the missing file stops
  // the run.
  EXPECT_EQ(result.output.substr(0, match.position(0)), Header(1));
}

TEST_F(SegcheckTest, AMalformedNumberStopsWithTheLinesSoFar) {
  // The segment 7 7 is not in the input, so its line is reported before the 9x on the next line
  // ends the run, and that report must survive the failure.
  ChildResult result = Check(1, SegmentFile({{1, 3}, {6, 9}}),
                             "2\r\n7 7\r\n6 9x\r\n");
  EXPECT_EQ(result.exit_code, 106);
  std::smatch match;
  ASSERT_TRUE(std::regex_search(result.output, match, kRuntimeError)) << result.output;
  EXPECT_EQ(result.output.substr(0, match.position(0)),
            Header(1) + WrongSegment(1));
}

TEST_F(SegcheckTest, RefusesANonRegularInput) {
  WriteFile(dir_ / "output.txt", "2\r\n");
  // Opening a FIFO for reading waits for a writer, and none comes here, so a program that simply
  // opened it would hang until the timeout.
  ASSERT_EQ(mkfifo((dir_ / "input.txt").c_str(), 0644), 0);
  ChildResult result = Run({"1"});
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 5);
}

TEST_F(SegcheckTest, AFullDestinationEndsWith101) {
  SKIP_FOR_WINDOWS_PROGRAMS("the full destination is a POSIX file-size limit, which wine reports as a general failure; the Win32 tests map a full disk to 101");
  WriteFile(dir_ / "input.txt", "0\r\n");
  WriteFile(dir_ / "output.txt", "0\r\n");
  testsupport::ChildOptions options;
  options.output_file = dir_ / "report.txt";
  // "Test N 1" is 8 characters and CR LF makes 10, so the limit falls right behind the header and
  // the substr below keeps it whole.
  options.file_size_limit_bytes = 10;  // the header fits, the rest does not
  ChildResult result = Run({"1"}, options);
  EXPECT_EQ(result.exit_code, 101);
  EXPECT_EQ(ReadFile(dir_ / "report.txt"), Header(1).substr(0, 10));
}

TEST_F(SegcheckTest, AnInterruptEndsWith255AndKeepsTheReport) {
  WriteFile(dir_ / "input.txt", SegmentFile({{1, 3}, {6, 9}}));
  WriteFile(dir_ / "output.txt", SegmentFile({{0, 0}, {6, 9}}));
  testsupport::ChildOptions options;
  options.directory = dir_.path();
  // The request arrives while "input.txt" is read, after the header line.
  ChildResult result = testsupport::RunChild(
      [] {
        static testsupport::FaultPlatform platform;
        // FailAt counts from 1. This fault only raises the interrupt flag; the operation it lands
        // on still goes through.
        platform.FailAt(2, testsupport::Fault::kInterrupt);
        chkio::SetPlatform(&platform);
        chkio::InstallSignalHandlers();
        const char* argv[] = {"segcheck", "1"};
        segcheck::RunSegcheck(2, argv);
      },
      options);
  EXPECT_EQ(result.exit_code, 255);
  // The answer's 0 0 would give a wrong-segment line, so its absence shows that the run stopped
  // before judging it.
  EXPECT_EQ(result.output, Header(1));
}

}  // namespace

namespace {

TEST_F(SegcheckTest, AReportTheDeviceRefusesIsAFailure) {
  WriteFile(dir_ / "input.txt", "0\r\n");
  WriteFile(dir_ / "output.txt", "0\r\n");
  testsupport::ChildOptions options;
  // Writes to /dev/full fail for lack of space and its output is not read back, so the exit code
  // is all there is to check.
  options.output_file = "/dev/full";
  EXPECT_EQ(Run({"1"}, options).exit_code, 101);
}

TEST_F(SegcheckTest, RunsOnASmallStack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers need a larger stack of their own";
#endif
  testsupport::ChildOptions options;
  // The limit is in place before the program starts, so 65536 bytes of stack must do for the whole
  // run.
  options.stack_limit_bytes = 64 * 1024;
  WriteFile(dir_ / "input.txt", SegmentFile({{1, 3}, {6, 9}}));
  WriteFile(dir_ / "output.txt", SegmentFile({{1, 3}, {6, 9}}));
  ChildResult result = Run({"1"}, options);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, Header(1) + kPassed);
}

TEST_F(SegcheckTest, AMalformedNumberShowsWhichFileItIsIn) {
  // The same statement in each file: the count line, then a segment line.
  std::vector<std::string> messages;
  for (const auto& [input, output] : std::vector<std::pair<std::string, std::string>>{
           {"x\r\n", "2\r\n"}, {"2\r\n", "x\r\n"},
           {"1\r\n1 x\r\n", "2\r\n"}, {"1\r\n1 3\r\n", "2\r\n1 x\r\n"}}) {
    ChildResult result = Check(1, input, output);
    EXPECT_EQ(result.exit_code, 106);
    messages.push_back(result.output.substr(result.output.find("Runtime error")));
  }
  // All four runs end with 106, so only the message can tell the files apart: 0 and 1 break the
  // count line of input.txt and of output.txt, 2 and 3 a segment line of each.
  EXPECT_NE(messages[0], messages[1]);
  EXPECT_NE(messages[2], messages[3]);
}

}  // namespace
