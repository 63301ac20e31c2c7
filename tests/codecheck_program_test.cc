// codecheck as users run it: the real program in a directory of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "chkio/cp866.h"
#include "chkio/platform.h"
#include "codecheck/codecheck.h"
#include "testsupport/child.h"
#include "testsupport/fault_platform.h"
#include "testsupport/files.h"
#include "testsupport/memory_platform.h"
#include "testsupport/report_text.h"

namespace {

using chkio::Cp866;
using testsupport::ChildResult;
using testsupport::ReadFile;
using testsupport::WriteFile;

std::string L(std::string_view text) { return std::string(text) + "\r\n"; }
const std::string kLine1 =
    L(Cp866(u8"Число строк файла отлично от требуемого! Тест не пройден."));
const std::string kLine2 = L(Cp866(u8"Число строк файла совпадает с требуемым."));
const std::string kLine3 = L(Cp866(u8"Условие монотонности нарушено! Тест не пройден."));
const std::string kLine4 = L(Cp866(u8"Условие монотонности не нарушено."));
const std::string kLine5 = L(Cp866(u8"Условие оптимальности нарушено! Тест не пройден."));
const std::string kLine7 = L(Cp866(u8"Совпадений не обнаружено!"));
std::string Line6(int count) {
  return std::string(Cp866(u8"Обнаружено ")) + std::to_string(count) +
         L(Cp866(u8" ошибок! Тест не пройден."));
}
std::string Error(const std::string& a) { return testsupport::ErrorLine(a); }
std::string Error(const std::string& a, const std::string& b) {
  return testsupport::ErrorLine(a, b);
}
// Stands for the elapsed-time line, whose digits vary.
const std::string kTime = "<time>\r\n";

using testsupport::Lines;
const std::regex& kRuntimeError = testsupport::RuntimeErrorMessage();

class CodecheckTest : public ::testing::Test {
 protected:
  ChildResult Run(testsupport::ChildOptions options = {}) {
    options.directory = dir_.path();
    return testsupport::RunProgram(testsupport::ProgramUnderTest(CODECHECK_PATH), {}, options);
  }
  // Runs a check and gives its report with the time line replaced by kTime.
  std::string Check(const std::string& input, const std::string& output) {
    WriteFile(dir_ / "input.txt", input);
    WriteFile(dir_ / "output.txt", output);
    ChildResult result = Run();
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, "");
    return std::regex_replace(ReadFile(dir_ / "res.txt"),
                              std::regex("\r\n\\d+\\.\\d\\d\r\n$"), "\r\n" + kTime);
  }
  std::string WorkFile() { return ReadFile(dir_ / "output2.txt"); }
  testsupport::TempDir dir_;
};

struct AnswerCase {
  const char* what;
  std::string input;
  std::string output;
  std::string report;
};

TEST_F(CodecheckTest, JudgesAnswers) {
  const std::string pass = kLine2 + kLine4 + kLine7 + kTime;
  const std::string ten = Lines({0, 11, 22, 33, 44, 55, 66, 77, 88, 99});
  const AnswerCase cases[] = {
      {"a correct answer", "10\r\n", ten, pass},
      {"an empty answer for N = 0", "0\r\n", "", kLine2 + kLine4 + kLine5 + "1 -1\r\n"},
      {"N = 1, one digit", "1\r\n", "5\r\n", kLine2 + kLine4 + kLine5 + "1 0\r\n"},
      {"N = 1, two digits", "1\r\n", "42\r\n", pass},
      {"N = 1, two characters", "1\r\n", "-9\r\n", pass},
      {"a negative N", "-1\r\n", "", kLine1},
      {"one line more", "10\r\n", ten + "100\r\n", kLine1},
      {"one line fewer", "11\r\n", ten, kLine1},
      {"a trailing empty line", "10\r\n", ten + "\r\n", kLine1},
      {"trailing blanks", "10\r\n", ten + "  ", kLine1},
      {"Ctrl-Z after the last line end", "10\r\n", ten + "\x1A" "junk", pass},
      {"no last line end", "10\r\n", ten.substr(0, ten.size() - 2), pass},
      {"LF-only line ends", "10\r\n", "0\n11\n22\n33\n44\n55\n66\n77\n88\n99\n", kLine1},
      {"CR-only line ends", "10\r\n", "0\r11\r22\r33\r44\r55\r66\r77\r88\r99\r", pass},
      {"empty lines and extra numbers on a line", "2\r\n", "\r\n7 3\r\n\r\n10\r\n",
       pass},
      {"equal neighbours", "3\r\n", Lines({10, 11, 11}), kLine2 + kLine3},
      {"a decrease", "3\r\n", Lines({10, 12, 11}), kLine2 + kLine3},
      {"signed order: -5 then 3", "2\r\n", Lines({-5, 3}),
       kLine2 + kLine4 + kLine5 + "1 1\r\n"},
      {"the largest number too long", "10\r\n", Lines({0, 1, 2, 3, 4, 5, 6, 7, 8, 100}),
       kLine2 + kLine4 + kLine5 + "3 9\r\n"},
      {"negative ten-digit numbers lose their last digit", "2\r\n",
       Lines({-2147483648L, -1000000000L}), kLine2 + kLine4 + kLine5 + "10 1\r\n"},
      {"one coincidence", "10\r\n", Lines({0, 1, 22, 33, 44, 55, 66, 77, 88, 99}),
       kLine2 + kLine4 + Error("00", "01") + Line6(1)},
      {"N = 5 in depth-first order", "5\r\n", Lines({0, 10, 20, 21, 31}),
       kLine2 + kLine4 + Error("20", "21") + Error("00", "10") + Error("10", "20") +
           Error("21", "31") + Line6(4)},
      {"-15 and 20", "2\r\n", Lines({-15, 20}), kLine2 + kLine4 + Error("-15") + Line6(1)},
      {"-9 and -5", "2\r\n", Lines({-9, -5}),
       kLine2 + kLine4 + Error("-9") + Error("-5") + Line6(2)},
      {"-5 brought to three characters", "11\r\n",
       Lines({-5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100}),
       kLine2 + kLine4 + Error("0-5") + Error("001", "002") + Error("002", "003") +
           Error("003", "004") + Error("004", "005") + Error("005", "006") +
           Error("006", "007") + Error("007", "008") + Error("008", "009") + Line6(9)},
      {"hexadecimal numbers", "2\r\n", "$7\r\n$A\r\n", pass},
      {"an empty input", "", "", kLine2 + kLine4 + kLine5 + "1 -1\r\n"},
  };
  for (const AnswerCase& c : cases) {
    EXPECT_EQ(Check(c.input, c.output), c.report) << c.what;
  }
}

TEST_F(CodecheckTest, WritesTheWorkFileWithThePersistentTextBuffer) {
  const std::string z(10, '\0');
  Check("2\r\n", Lines({7, 10}));
  EXPECT_EQ(WorkFile(), std::string("\x02" "07", 3) + z.substr(0, 8) +
                            std::string("\x02" "10", 3) + z.substr(0, 8));
  // The 5 of -15 stays behind the shorter text 20.
  Check("2\r\n", Lines({-15, 20}));
  EXPECT_EQ(WorkFile(), std::string("\x03-15", 4) + z.substr(0, 7) +
                            std::string("\x02" "205", 4) + z.substr(0, 7));
  Check("11\r\n", Lines({-5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100}));
  EXPECT_EQ(WorkFile().substr(0, 22),
            std::string("\x03" "0-5", 4) + z.substr(0, 7) + std::string("\x03" "001", 4) +
                z.substr(0, 7));
}

TEST_F(CodecheckTest, WritesTheRecordsOfALongAnswerAsItsLinesStand) {
  // 12000 numbers of six characters, spread over several blocks of the
  // answer and of the work file, some written in other forms: each record
  // is the number's text brought to six characters, in the persistent
  // buffer whose bytes behind it stay.
  const int count = 12000;
  struct Form {
    const char* what;
    int every;     // which lines are written this way
    int negative;  // how many numbers at the start are negative
    std::string (*line)(long);
  };
  const Form forms[] = {
      {"plain digits", 0, 0, nullptr},
      {"leading zeros", 7, 0, [](long n) { return "000" + std::to_string(n); }},
      {"nine and ten digits", 1001,
       0, [](long n) { return std::string(9 - std::to_string(n).size() + (n % 2), '0') + std::to_string(n); }},
      {"blanks in front", 5003, 0, [](long n) { return "  " + std::to_string(n); }},
      {"negative numbers first", 0, 3, nullptr},
  };
  for (const Form& form : forms) {
    std::string answer;
    std::string expected;
    char buffer[10] = {};
    for (long i = 0; i < count; ++i) {
      long n = i < form.negative ? -1000000 + 100 * i : 100000 + 7 * i;
      answer += (form.every > 0 && i % form.every == 3 ? form.line(n) : std::to_string(n)) + "\r\n";
      std::string text = std::to_string(n);
      if (text.size() < 6) text.insert(0, 6 - text.size(), '0');
      std::memcpy(buffer, text.data(), text.size());
      expected += static_cast<char>(text.size()) + std::string(buffer, 10);
    }
    Check(std::to_string(count) + "\r\n", answer);
    EXPECT_TRUE(WorkFile() == expected) << form.what;
  }
}

TEST_F(CodecheckTest, WritesTheElapsedTimeAsSecondsWithTwoDecimals) {
  WriteFile(dir_ / "input.txt", "1\r\n");
  WriteFile(dir_ / "output.txt", "10\r\n");
  ASSERT_EQ(Run().exit_code, 0);
  std::string report = ReadFile(dir_ / "res.txt");
  EXPECT_TRUE(std::regex_match(report, std::regex("[^]*\r\n0\\.\\d\\d\r\n"))) << report;
}

TEST_F(CodecheckTest, ARunAcrossMidnightShowsAPositiveTime) {
  WriteFile(dir_ / "input.txt", "1\r\n");
  WriteFile(dir_ / "output.txt", "10\r\n");
  testsupport::ChildOptions options;
  options.directory = dir_.path();
  ChildResult result = testsupport::RunChild(
      [] {
        static testsupport::FaultPlatform platform;
        platform.SetTimes({{23, 59, 59, 90}, {0, 0, 0, 15}});
        chkio::SetPlatform(&platform);
        codecheck::RunCodecheck();
      },
      options);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(ReadFile(dir_ / "res.txt"), kLine2 + kLine4 + kLine7 + "0.25\r\n");
}

TEST_F(CodecheckTest, AMissingInputEndsWith2AndAnEmptyReport) {
  WriteFile(dir_ / "output.txt", "1\r\n");
  ChildResult result = Run();
  EXPECT_EQ(result.exit_code, 2);
  std::smatch match;
  EXPECT_TRUE(std::regex_match(result.output, match, kRuntimeError)) << result.output;
  EXPECT_EQ(match[1], "002");
  EXPECT_TRUE(testsupport::Exists(dir_ / "res.txt"));
  EXPECT_EQ(ReadFile(dir_ / "res.txt"), "");
}

TEST_F(CodecheckTest, AMalformedNumberEndsWith106AndAnEmptyReport) {
  WriteFile(dir_ / "input.txt", "2\r\n");
  WriteFile(dir_ / "output.txt", "10\r\n1e3\r\n");
  WriteFile(dir_ / "output2.txt", "earlier");
  ChildResult result = Run();
  EXPECT_EQ(result.exit_code, 106);
  EXPECT_TRUE(std::regex_match(result.output, kRuntimeError)) << result.output;
  EXPECT_EQ(ReadFile(dir_ / "res.txt"), "");
  EXPECT_EQ(WorkFile(), "earlier");
}

TEST_F(CodecheckTest, ARunThatEndsEarlyLeavesTheWorkFileAlone) {
  // The work file is made under a temporary name while the answer is read
  // and takes its name only after the length check: a run that ends before
  // leaves the old one and no file of its own, whatever ended it.
  WriteFile(dir_ / "output2.txt", "earlier");
  const std::vector<std::string> expected = {"input.txt", "output.txt", "output2.txt", "res.txt"};
  for (const char* answer : {"1\r\n", "5\r\n5\r\n", "1\r\n2\r\n"}) {
    Check("2\r\n", answer);
    EXPECT_EQ(WorkFile(), "earlier") << answer;
    EXPECT_EQ(testsupport::ListDirectory(dir_.path()), expected) << answer;
  }
  WriteFile(dir_ / "output.txt", "10\r\n2x\r\n");
  EXPECT_EQ(Run().exit_code, 106);
  EXPECT_EQ(WorkFile(), "earlier");
  EXPECT_EQ(testsupport::ListDirectory(dir_.path()), expected);
}

TEST_F(CodecheckTest, AFullDiskEndsWith101) {
  SKIP_FOR_WINDOWS_PROGRAMS("the full disk is a POSIX file-size limit, which wine reports as a general failure; the Win32 tests map a full disk to 101");
  // 100 numbers of three digits: a work file of 1100 bytes and a report of
  // 180 error lines, about 5.7 KB.
  std::vector<long> numbers;
  for (long n = 100; n < 200; ++n) numbers.push_back(n);
  WriteFile(dir_ / "input.txt", "100\r\n");
  WriteFile(dir_ / "output.txt", Lines(numbers));
  const std::pair<long, const char*> limits[] = {
      {2000, "res.txt"}, {500, "output2.txt"}};
  for (const auto& [limit, full] : limits) {
    testsupport::ChildOptions options;
    options.file_size_limit_bytes = limit;
    ChildResult result = Run(options);
    EXPECT_EQ(result.exit_code, 101) << full;
    EXPECT_TRUE(std::regex_match(result.output, kRuntimeError)) << result.output;
  }
  EXPECT_EQ(ReadFile(dir_ / "res.txt"), kLine2 + kLine4);
}

TEST_F(CodecheckTest, AFullDiskBehindTheReadingCountsWhereItsBlockWasWritten) {
  SKIP_FOR_WINDOWS_PROGRAMS("the full disk is a POSIX file-size limit");
  // 30000 numbers make a work file of 330000 bytes, written a block of
  // 65527 bytes at a time while the answer is read on; a file-size limit of
  // 150000 bytes fails the third block, handed over at line 17871. Whatever
  // the reading meets after that line, the run ends there, as it would
  // have had the write been made in place; a malformed number before it
  // comes first.
  std::vector<std::string> lines;
  for (long i = 0; i < 30000; ++i) lines.push_back(std::to_string(100000 + 3 * i));
  struct Case {
    const char* what;
    size_t line;  // the line changed (a line beyond the end adds one)
    const char* text;  // what it becomes; nullptr ends the answer before it
    int exit_code;
    const char* location;
  };
  const Case cases[] = {
      {"the answer as it is", 0, "100000", 101, "7DA4:007C"},
      {"a malformed number after the block", 25000, "x", 101, "7DA4:007C"},
      {"a malformed number before it", 8000, "x", 106, "7DA4:0072"},
      {"a decrease after it", 25000, "100000", 101, "7DA4:007C"},
      {"a line more", 30000, "999999", 101, "7DA4:007C"},
      {"lines fewer", 20000, nullptr, 101, "7DA4:007C"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> answer = lines;
    if (c.text == nullptr) {
      answer.resize(c.line);
    } else if (c.line == answer.size()) {
      answer.push_back(c.text);
    } else {
      answer[c.line] = c.text;
    }
    std::string text;
    for (const std::string& line : answer) text += line + "\r\n";
    WriteFile(dir_ / "input.txt", "30000\r\n");
    WriteFile(dir_ / "output.txt", text);
    WriteFile(dir_ / "output2.txt", "earlier");
    testsupport::ChildOptions options;
    options.file_size_limit_bytes = 150000;
    ChildResult result = Run(options);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.what;
    EXPECT_EQ(result.output, "Runtime error " + std::to_string(c.exit_code) + " at " +
                                 c.location + ".\r\n")
        << c.what;
    EXPECT_EQ(ReadFile(dir_ / "res.txt"), "") << c.what;
    EXPECT_EQ(WorkFile(), "earlier") << c.what;
    EXPECT_EQ(testsupport::ListDirectory(dir_.path()),
              (std::vector<std::string>{"input.txt", "output.txt", "output2.txt", "res.txt"}))
        << c.what;
  }
}

// Where the work file cannot be made, the run goes as far as the checks
// before the work file go: in a read-only directory with output2.txt
// writable it makes the work file there in place; with too few file
// descriptors it ends after the count and increase lines, at the place
// where the work file is made.
TEST_F(CodecheckTest, AWorkFileThatCannotBeMadeCountsWhereItIsMade) {
  SKIP_FOR_WINDOWS_PROGRAMS("POSIX modes and resource limits");
  WriteFile(dir_ / "input.txt", "10\r\n");
  WriteFile(dir_ / "output.txt", Lines({0, 19, 28, 37, 46, 55, 64, 73, 82, 91}));
  std::string report = Check(ReadFile(dir_ / "input.txt"), ReadFile(dir_ / "output.txt"));
  std::string work_file = WorkFile();
  testsupport::ChildOptions few;
  few.open_files_limit = 5;  // standard streams, res.txt and output.txt
  ChildResult result = Run(few);
  EXPECT_EQ(result.exit_code, 4);
  EXPECT_EQ(result.output, "Runtime error 004 at 7DA4:0064.\r\n");
  EXPECT_EQ(ReadFile(dir_ / "res.txt"), kLine2 + kLine4);
  EXPECT_EQ(WorkFile(), work_file);  // left as it was
  if (geteuid() == 0) return;  // root writes in a read-only directory anyway
  WriteFile(dir_ / "output2.txt", "an old work file");
  ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0);
  result = Run();
  EXPECT_EQ(result.exit_code, 0) << result.output;
  EXPECT_EQ(std::regex_replace(ReadFile(dir_ / "res.txt"), std::regex("\r\n\\d+\\.\\d\\d\r\n$"),
                               "\r\n" + kTime),
            report);
  EXPECT_EQ(WorkFile(), work_file);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(unlink((dir_ / "output2.txt").c_str()), 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0);
  result = Run();
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(result.output, "Runtime error 005 at 7DA4:0064.\r\n");
  EXPECT_EQ(ReadFile(dir_ / "res.txt"), kLine2 + kLine4);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
}

TEST_F(CodecheckTest, RefusesALinkPlantedAsTheWorkFile) {
  SKIP_FOR_WINDOWS_PROGRAMS("a POSIX symbolic link, which wine shows Windows programs as the file it names; the Win32 tests refuse links in Windows terms");
  WriteFile(dir_ / "input.txt", "1\r\n");
  WriteFile(dir_ / "output.txt", "10\r\n");
  WriteFile(dir_ / "secret.txt", "precious");
  ASSERT_EQ(symlink("secret.txt", (dir_ / "output2.txt").c_str()), 0);
  ChildResult result = Run();
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(ReadFile(dir_ / "secret.txt"), "precious");
  EXPECT_EQ(ReadFile(dir_ / "res.txt"), kLine2 + kLine4);

  ASSERT_EQ(unlink((dir_ / "output2.txt").c_str()), 0);
  ASSERT_EQ(unlink((dir_ / "res.txt").c_str()), 0);
  ASSERT_EQ(symlink("secret.txt", (dir_ / "res.txt").c_str()), 0);
  EXPECT_EQ(Run().exit_code, 5);
  EXPECT_EQ(ReadFile(dir_ / "secret.txt"), "precious");
}

TEST_F(CodecheckTest, AnInterruptDuringTheSearchKeepsTheLinesWritten) {
  // 20000 numbers of six digits, most with neighbours: the search writes
  // thousands of lines, and the request arrives in the middle.
  std::vector<long> numbers;
  for (long n = 0; n < 20000; ++n) numbers.push_back(100000 + n * 3);
  WriteFile(dir_ / "input.txt", "20000\r\n");
  WriteFile(dir_ / "output.txt", Lines(numbers));
  ASSERT_EQ(Run().exit_code, 0);
  std::string full = ReadFile(dir_ / "res.txt");

  testsupport::ChildOptions options;
  options.directory = dir_.path();
  ChildResult result = testsupport::RunChild(
      [] {
        static testsupport::FaultPlatform platform;
        // Four block writes fill the work file; the sixth write is the
        // report's second block.
        platform.FailAtOperation(testsupport::Operation::kWrite, 6,
                                 testsupport::Fault::kInterrupt);
        chkio::SetPlatform(&platform);
        chkio::InstallSignalHandlers();
        codecheck::RunCodecheck();
      },
      options);
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.output, "");
  std::string cut = ReadFile(dir_ / "res.txt");
  EXPECT_GT(cut.size(), (kLine2 + kLine4).size());
  EXPECT_LT(cut.size(), full.size());
  EXPECT_EQ(full.substr(0, cut.size()), cut);
}

}  // namespace

namespace {

TEST_F(CodecheckTest, AnInterruptRequestEndsTheProgramWith255) {
  // Ctrl-C (SIGINT; on Windows the console's Ctrl-C event) while a 64 GB
  // line of NUL separators is read: the run ends with 255 and no message,
  // before any line of the report.
  WriteFile(dir_ / "input.txt", "3\r\n");
  WriteFile(dir_ / "output.txt", "");
  std::filesystem::resize_file(dir_ / "output.txt", uintmax_t{64} << 30);  // sparse
  testsupport::ChildOptions options;
  // The report exists once the program is under way: a program under wine
  // may take longer than that to start.
  options.interrupt_after_seconds = 0.2;
  options.interrupt_once_exists = dir_ / "res.txt";
  options.timeout_seconds = 60;
  ChildResult result = Run(options);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(ReadFile(dir_ / "res.txt"), "");
  EXPECT_FALSE(testsupport::Exists(dir_ / "output2.txt"));
}

TEST_F(CodecheckTest, RefusesACreatedNameThatSharesItsFile) {
  // A hard link under a created name: emptying it would destroy the answer
  // itself, or a file outside the directory.
  WriteFile(dir_ / "input.txt", "2\r\n");
  WriteFile(dir_ / "output.txt", "10\r\n21\r\n");
  ASSERT_EQ(link((dir_ / "output.txt").c_str(), (dir_ / "output2.txt").c_str()), 0);
  EXPECT_EQ(Run().exit_code, 5);
  EXPECT_EQ(ReadFile(dir_ / "output.txt"), "10\r\n21\r\n");
  EXPECT_EQ(ReadFile(dir_ / "res.txt"), kLine2 + kLine4);

  testsupport::TempDir outside;
  WriteFile(outside / "notes.txt", "precious");
  ASSERT_EQ(unlink((dir_ / "res.txt").c_str()), 0);
  ASSERT_EQ(link((outside / "notes.txt").c_str(), (dir_ / "res.txt").c_str()), 0);
  EXPECT_EQ(Run().exit_code, 5);
  EXPECT_EQ(ReadFile(outside / "notes.txt"), "precious");
}

TEST_F(CodecheckTest, RunsOnASmallStack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers need a larger stack of their own";
#endif
  testsupport::ChildOptions options;
  options.stack_limit_bytes = 64 * 1024;
  WriteFile(dir_ / "input.txt", "2\r\n");
  WriteFile(dir_ / "output.txt", "10\r\n21\r\n");
  ChildResult result = Run(options);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(ReadFile(dir_ / "res.txt").rfind(kLine2 + kLine4 + kLine7, 0), 0u);
}

TEST_F(CodecheckTest, AMalformedNumberShowsWhichFileItIsIn) {
  auto location = [&](const std::string& input, const std::string& output) {
    WriteFile(dir_ / "input.txt", input);
    WriteFile(dir_ / "output.txt", output);
    ChildResult result = Run();
    EXPECT_EQ(result.exit_code, 106);
    return result.output;
  };
  EXPECT_NE(location("x\r\n", "1\r\n"), location("1\r\n", "x\r\n"));
}

TEST(CodecheckChangingFiles, SurvivesAnAnswerRewrittenDuringTheRun) {
  // Another program rewrites the second half of the answer with one number
  // while the work file is made: the records then stop ascending. The run
  // ends with a verdict, its lines intact.
  std::vector<long> numbers;
  for (long n = 0; n < 200000; ++n) numbers.push_back(1000000 + n * 44);
  testsupport::MemoryPlatform platform;
  platform.files["input.txt"] = "200000\r\n";
  platform.files["output.txt"] = Lines(numbers);
  bool rewritten = false;
  platform.before_operation = [&](long) {
    if (rewritten || platform.files.count("output2.txt") == 0) return;
    rewritten = true;
    std::string& answer = platform.files["output.txt"];
    for (size_t at = answer.size() / 2; at + 9 <= answer.size(); at += 9) {
      answer.replace(at, 9, "1234567\r\n");
    }
  };
  int exit_code = testsupport::RunInMemory(platform, [] { codecheck::RunCodecheck(); });
  EXPECT_TRUE(rewritten);
  EXPECT_EQ(exit_code, 0);
  const std::string& report = platform.files["res.txt"];
  EXPECT_EQ(report.rfind(kLine2 + kLine4, 0), 0u);
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
}

}  // namespace
