#include "chkio/text_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "chkio/failure.h"
#include "testsupport/fault_platform.h"
#include "testsupport/files.h"
#include "testsupport/memory_platform.h"
#include "testsupport/reader_probe.h"
#include "chkio/report_writer.h"

namespace chkio {
namespace {

using testsupport::WriteFile;

class TextReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { PendingFailure = 0; }
  void TearDown() override {
    PendingFailure = 0;
    SetPlatform(nullptr);
  }
  testsupport::InTempDir dir_;
};

// Runs a script of reader steps over `content` and describes the results:
// "R" reads a number, "S" skips a line, "E" tests the end, "P" shows the
// position, "F" shows the pending failure.
std::string RunScript(const std::string& content, const std::string& script) {
  WriteFile("in.txt", content);
  PendingFailure = 0;
  TextReader reader;
  reader.Open("in.txt");
  std::istringstream steps(script);
  std::string step;
  std::string out;
  while (steps >> step) {
    if (!out.empty()) out += ' ';
    switch (step[0]) {
      case 'R': out += std::to_string(reader.ReadNumber()); break;
      case 'S': reader.SkipLine(); out += 'S'; break;
      case 'E': out += reader.AtEnd() ? "end" : "more"; break;
      case 'P': out += "@" + std::to_string(testsupport::ReaderPosition(reader)); break;
      case 'F': out += "f" + std::to_string(PendingFailure); break;
    }
  }
  PendingFailure = 0;
  return out;
}

struct ReaderCase {
  const char* what;
  std::string content;
  const char* script;
  const char* expected;
};

TEST_F(TextReaderTest, ReadsNumbersLineEndsAndTheEndOfText) {
  const ReaderCase cases[] = {
      {"last line without a line end", "1\r\n2", "R S R S P E", "1 S 2 S @4 end"},
      {"one more empty line", "1\r\n\r\n", "R S E R P S P E",
       "1 S more 0 @5 S @5 end"},
      {"trailing blanks after the last line end", "1\r\n \t", "R S E R E",
       "1 S more 0 end"},
      {"Ctrl-Z after the last line end", "1\r\n\x1A", "R S E", "1 S end"},
      {"bytes after Ctrl-Z are never read", "1\x1A 2\r\n3", "R R S P E R",
       "1 0 S @1 end 0"},
      {"Ctrl-Z ends a number", "12\x1A", "R P E", "12 @2 end"},
      {"LF alone ends no line", "1\n2\n3\n", "R S E R", "1 S end 0"},
      {"LF alone up to a later CR", "1\n2\r\n3", "R S R", "1 S 3"},
      {"CR alone is a line end", "1\r2\r3", "R S R S R", "1 S 2 S 3"},
      {"CR LF is one line end", "1\r\n\n2", "R S P", "1 S @3"},
      {"control bytes separate numbers", std::string("1\t2\f3\0" "4\x1F" "5", 9),
       "R R R R R E", "1 2 3 4 5 end"},
      {"blank lines between numbers", "\r\n\r\n  7\r\n", "R S E", "7 S end"},
      {"two numbers on one line", "3 4\r\n5", "R R S R", "3 4 S 5"},
      {"an empty file", "", "E R S P", "end 0 S @0"},
      {"the separator after a token stays", "12 x", "R P", "12 @2"},
      {"a malformed token stays consumed", "1.5 2", "R P F R", "0 @3 f106 0"},
      {"ten digits and one beyond the range", "0999999999 2147483647 2147483648\r\n",
       "R R R F", "999999999 2147483647 0 f106"},
      {"eleven digits", "00000000007 12345678901\r\n", "R R F", "7 0 f106"},
      {"a pending failure makes reads no-ops", "x 2\r\n", "R S E P",
       "0 S end @1"},
  };
  for (const ReaderCase& c : cases) {
    EXPECT_EQ(RunScript(c.content, c.script), c.expected) << c.what;
  }
}

TEST_F(TextReaderTest, SplitsARunOfFortyDigitsAfterThirtyTwoBytes) {
  // The first 32 digits do not fit 32 bits, so the first read fails; the
  // run ends its token at 32 bytes and the rest begins the next token.
  std::string digits = "00000000000000000000000000000001" "00000042";
  EXPECT_EQ(RunScript(digits + "\r\n", "R P F"), "1 @32 f0");
  EXPECT_EQ(RunScript(digits + "\r\n", "R R P"), "1 42 @40");
  EXPECT_EQ(RunScript(digits + " 7\r\n9", "R S R"), "1 S 9");
}

// The whole-line path takes a line only when ReadNumber and SkipLine would
// give the same value and end at the same place; anything else is left to
// them, unconsumed.
TEST_F(TextReaderTest, TakesACommonLineWholeOnlyWhenItReadsAlike) {
  const std::string behind = "\r\n77777777777777\r\n";  // more lines, so the block is long enough
  const struct {
    std::string line;
    bool taken;
  } cases[] = {
      {"0\r\n", true},           {"7\r\n", true},         {"12345678\r\n", true},
      {"123456789\r\n", true},   {"000000012\r\n", true}, {"1234567890\r\n", false},
      {"12\n", false},            {"12\r", false},          {"12 \r\n", false},
      {" 12\r\n", false},        {"-12\r\n", false},      {"+12\r\n", false},
      {"12x\r\n", false},        {"\x1a" "12\r\n", false}, {"\r\n", false},
  };
  for (const auto& c : cases) {
    const std::string content = c.line + behind;
    WriteFile("in.txt", content);
    PendingFailure = 0;
    TextReader reader;
    reader.Open("in.txt");
    reader.AtEnd();  // fetches the first block
    TextReader::DigitLine line;
    ASSERT_EQ(reader.ReadDigitLine(&line), c.taken) << c.line;
    if (c.taken) {
      EXPECT_EQ(std::to_string(line.value) + " S @" + std::to_string(testsupport::ReaderPosition(reader)),
                RunScript(content, "R S P"))
          << c.line;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.digits), line.count) + "\r\n",
                c.line);
    } else {
      EXPECT_EQ(testsupport::ReaderPosition(reader), 0) << c.line;
    }
  }
  // Near the end of the block or the file it leaves the line to the others.
  WriteFile("in.txt", "12\r\n");
  TextReader reader;
  reader.Open("in.txt");
  ASSERT_FALSE(reader.AtEnd());
  TextReader::DigitLine line;
  EXPECT_FALSE(reader.ReadDigitLine(&line));
  reader.Close();
  EXPECT_FALSE(reader.ReadDigitLine(&line));  // closed: nothing may be read
  EXPECT_EQ(PendingFailure, 0);
}

TEST_F(TextReaderTest, ReadsAcrossBlockBoundaries) {
  std::string content;
  for (int i = 0; i < 30000; ++i) content += std::to_string(i) + "\r\n";
  WriteFile("in.txt", content);
  TextReader reader;
  reader.Open("in.txt");
  for (int i = 0; i < 30000; ++i) {
    ASSERT_FALSE(reader.AtEnd());
    ASSERT_EQ(reader.ReadNumber(), i);
    reader.SkipLine();
  }
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(PendingFailure, 0);
  EXPECT_EQ(testsupport::ReaderPosition(reader), static_cast<int64_t>(content.size()));
}

TEST_F(TextReaderTest, ReopeningStartsAgainAtTheFirstByte) {
  WriteFile("in.txt", "5\r\n6\r\n");
  TextReader reader;
  reader.Open("in.txt");
  EXPECT_EQ(reader.ReadNumber(), 5);
  EXPECT_EQ(reader.ReadNumber(), 6);
  reader.Open("in.txt");
  EXPECT_EQ(reader.ReadNumber(), 5);
  EXPECT_EQ(PendingFailure, 0);
}

TEST_F(TextReaderTest, ReopeningReportsAFailedCloseOfTheFirstOpening) {
  WriteFile("in.txt", "5\r\n");
  testsupport::FaultPlatform platform;
  platform.FailAtOperation(testsupport::Operation::kClose, 1,
                           testsupport::Fault::kError, 162);
  SetPlatform(&platform);
  TextReader reader;
  reader.Open("in.txt");
  reader.Open("in.txt");
  EXPECT_EQ(PendingFailure, 162);
}

TEST_F(TextReaderTest, ReportsMisuseAndOpenFailures) {
  TextReader reader;
  EXPECT_EQ(reader.ReadNumber(), 0);
  EXPECT_EQ(PendingFailure, 104);
  PendingFailure = 0;
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(PendingFailure, 104);
  PendingFailure = 0;
  reader.SkipLine();
  EXPECT_EQ(PendingFailure, 104);
  PendingFailure = 0;
  reader.Close();
  EXPECT_EQ(PendingFailure, 103);

  const std::pair<const char*, FailureCode> opens[] = {
      {"missing.txt", 2}, {"nodir/in.txt", 3}, {".", 5}};
  for (const auto& [name, code] : opens) {
    PendingFailure = 0;
    reader.Open(name);
    EXPECT_EQ(PendingFailure, code) << name;
    EXPECT_FALSE(reader.IsOpen());
  }
}

TEST_F(TextReaderTest, RefusesNonRegularFilesWithoutBlocking) {
  SKIP_ON_WINDOWS("FIFOs, POSIX links and /dev/null: the Win32 layer's tests refuse a directory and a device");
  ASSERT_EQ(system("mkfifo fifo.txt"), 0);
  ASSERT_EQ(system("ln -s fifo.txt link.txt && ln -s in.txt good.txt"), 0);
  WriteFile("in.txt", "3");
  TextReader reader;
  for (const char* name : {"fifo.txt", "link.txt", "/dev/null"}) {
    PendingFailure = 0;
    reader.Open(name);
    EXPECT_EQ(PendingFailure, 5) << name;
  }
  PendingFailure = 0;
  reader.Open("good.txt");  // a link to a regular file is followed
  EXPECT_EQ(reader.ReadNumber(), 3);
}

TEST_F(TextReaderTest, StoresARefusedReadAndReadsNothingMore) {
  WriteFile("in.txt", "1\r\n2\r\n");
  for (FailureCode code : {FailureCode{5}, FailureCode{162}}) {
    testsupport::FaultPlatform platform;
    platform.FailAt(2, testsupport::Fault::kError, code);  // open, then read
    SetPlatform(&platform);
    PendingFailure = 0;
    TextReader reader;
    reader.Open("in.txt");
    EXPECT_EQ(reader.ReadNumber(), 0);
    EXPECT_EQ(PendingFailure, code);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(testsupport::ReaderPosition(reader), 0);
    SetPlatform(nullptr);
  }
}

}  // namespace
}  // namespace chkio

namespace chkio {
namespace {

TEST(TextReaderInterrupt, EndsAStatementOverAFileThatKeepsGrowing) {
  // A line without a line end that another program keeps extending: the
  // statement reading it would never end. The request is answered at the
  // next block, with 255 and the report so far.
  testsupport::MemoryPlatform platform;
  platform.files["in.txt"] = "7 ";
  long reads = 0;
  platform.before_operation = [&](long) {
    if (reads >= 100000) return;  // a bound for the test, should it fail
    ++reads;
    platform.files["in.txt"] += std::string(kReaderBlockSize, 'x');
    if (reads == 20) platform.interrupted = 1;
  };
  static TextReader reader;
  int exit_code = testsupport::RunInMemory(platform, [&] {
    StartProgram();
    reader.Reset();
    WriteText("so far");
    EndLine();
    reader.Open("in.txt");
    reader.ReadNumber();
    reader.SkipLine();
    IoCheck({0x1234, 0x0042});
    EndProgram(0, {0x1234, 0x0042});
  });
  reader.Reset();  // its file was the in-memory platform's, now gone
  EXPECT_EQ(exit_code, 255);
  EXPECT_LE(reads, 22);
  EXPECT_EQ(platform.standard_output, "so far\r\n");
}

}  // namespace
}  // namespace chkio
