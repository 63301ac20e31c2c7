/*
 * Checks alignment, block delivery and failure codes of the report writer, mostly by reading back
 * a file in a temporary directory. Held bytes reach that file only when a block fills or the
 * report closes, so the tests compare its content before and after those points. The report and
 * the pending failure are global, so each fixture test starts with a fresh report and cleans up
 * both. Delivery to standard output is checked in child processes, whose output can be a terminal
 * or redirected.
 */
#include "chkio/report_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chkio/failure.h"
#include "testsupport/child.h"
#include "testsupport/fault_platform.h"
#include "testsupport/files.h"

namespace chkio {
namespace {

using testsupport::ReadFile;

class ReportWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PendingFailure = 0;
    CreateReport("res.txt");
    ASSERT_EQ(PendingFailure, 0);
  }
  void TearDown() override {
    // Closing comes first because ResetReport forgets the destination without closing it.
    CloseReport();
    PendingFailure = 0;
    SetPlatform(nullptr);
    ResetReport();
  }
  // Closes the report and gives what reached the file.
  std::string Delivered() {
    EXPECT_EQ(CloseReport(), 0);
    return ReadFile("res.txt");
  }
  // Constructed before SetUp and destroyed after TearDown, so res.txt is created inside it and
  // closed before the directory object goes.
  testsupport::InTempDir dir_;
};

TEST_F(ReportWriterTest, AlignsInTheWidthAndNeverCuts) {
  WriteInteger(-5, 0);
  WriteChar('|');
  WriteInteger(-5, 3);
  WriteChar('|');
  // A negative width adds no padding; it does not mean left-aligned.
  WriteText("abc", -4);
  WriteChar('x', 3);
  WriteText(std::string(20, 't'), 5);
  WriteInteger(INT32_MIN);
  // "12.34" has five characters, so a width of 8 puts three spaces before it.
  WriteReal(1234 / 100.0L, 8, 2);
  EndLine();
  EXPECT_EQ(Delivered(), "-5| -5|abc  x" + std::string(20, 't') +
                             "-2147483648   12.34\r\n");
}

TEST_F(ReportWriterTest, HoldsTextForAFileUntilABlockIsFull) {
  WriteText("line");
  EndLine();
  EndWrite();
  EXPECT_EQ(ReadFile("res.txt"), "");  // held: nothing handed over yet
  std::string filler(kReportBlockSize, 'z');
  WriteText(filler.substr(0, 255));
  // The line took 6 bytes and the filler 255; single bytes bring the total to exactly 65,536, and
  // the last of them triggers the delivery.
  for (size_t i = 6 + 255; i < kReportBlockSize; ++i) WriteChar('z');
  EXPECT_EQ(ReadFile("res.txt").size(), kReportBlockSize);
  WriteChar('!');
  // The extra byte starts a second block, which only the close hands over.
  EXPECT_EQ(Delivered().size(), kReportBlockSize + 1);
}

TEST_F(ReportWriterTest, GivesRoomInPlaceOnlyWhileTheBlockStaysUnfilled) {
  // Text written in place fills the block at most to one byte short of its
  // end: the writing that fills it is the writer's own, which hands the
  // block over in the same statement. A line too long for the room left
  // goes through the writer and straddles the blocks.
  WriteText(std::string(kReportBlockSize - 40, 'a'));
  // 65,496 bytes are held, so 39 more reach 65,535, one short of a full block.
  char* room = ReportSpace(39);
  ASSERT_NE(room, nullptr);
  std::memcpy(room, "0123456789012345678901234567890123456\r\n", 39);
  KeepReportSpace(30);  // only the bytes kept count
  // Now 65,526 bytes are held: ten more would fill the block, nine would not.
  EXPECT_EQ(ReportSpace(10), nullptr);
  EXPECT_NE(ReportSpace(9), nullptr);
  EXPECT_EQ(ReadFile("res.txt"), "");  // nothing handed over yet
  // Of these 13 bytes, ten complete the block and three begin the next.
  WriteText("bcdefghijklmn");
  EXPECT_EQ(ReadFile("res.txt").size(), kReportBlockSize);  // in this statement
  // With three bytes held, this is the largest request that still leaves the block unfilled.
  EXPECT_NE(ReportSpace(kReportBlockSize - 4), nullptr);
  EXPECT_EQ(ReportSpace(kReportBlockSize - 3), nullptr);
  EXPECT_EQ(Delivered(), std::string(kReportBlockSize - 40, 'a') +
                             "012345678901234567890123456789bcdefghijklmn");
}

TEST_F(ReportWriterTest, GivesNoRoomInPlaceWhereTheWriterMustDecide) {
  PendingFailure = 101;  // nothing may be written
  EXPECT_EQ(ReportSpace(1), nullptr);
  PendingFailure = 0;
  CloseReport();  // a closed report fails through the writer
  EXPECT_EQ(ReportSpace(1), nullptr);
  // ReportSpace only declines; it is WriteText that stores 105 for a closed report.
  EXPECT_EQ(PendingFailure, 0);
}

TEST_F(ReportWriterTest, WritesNothingWhileAFailureIsPending) {
  WriteText("kept");
  PendingFailure = 101;
  WriteText("lost");
  WriteInteger(3);
  EndLine();
  EndWrite();
  EXPECT_EQ(Delivered(), "kept");  // the close delivers even now
}

TEST_F(ReportWriterTest, WritingToAClosedReportFails) {
  CloseReport();
  WriteText("x");
  EXPECT_EQ(PendingFailure, 105);
}

TEST_F(ReportWriterTest, AFullFileFailsWith101AndARefusedWriteWithItsCode) {
  const std::pair<testsupport::Fault, FailureCode> faults[] = {
      {testsupport::Fault::kShortWrite, 101},
      {testsupport::Fault::kError, 162},
      {testsupport::Fault::kError, 5},
  };
  for (const auto& [fault, code] : faults) {
    testsupport::FaultPlatform platform;
    // The file was created before this platform is installed, so operation 1 is the delivery of
    // the first full block.
    platform.FailAt(1, fault, code);
    SetPlatform(&platform);
    PendingFailure = 0;
    std::string block(kReportBlockSize, 'a');
    // 257 pieces of 255 bytes make 65,535; substr cuts the 258th to the single byte that fills the
    // block.
    for (size_t i = 0; i < kReportBlockSize; i += 255) {
      WriteText(std::string_view(block).substr(i, 255));
    }
    EXPECT_EQ(PendingFailure, code);
    SetPlatform(nullptr);
    // The failed block is already gone, so nothing is left to deliver. CreateReport does not look
    // at the pending failure, which the next round clears.
    CloseReport();
    CreateReport("res.txt");
  }
}

TEST(CreateReport, RefusesLinksAndNonRegularFilesAndLeavesThemAlone) {
  SKIP_ON_WINDOWS("POSIX links and FIFOs: the Win32 layer's tests refuse a directory, a device and a hard link");
  testsupport::InTempDir dir;
  testsupport::WriteFile("target.txt", "precious");
  ASSERT_EQ(system("ln -s target.txt link.txt && ln -s nowhere.txt dangling.txt"
                   " && mkfifo fifo.txt && mkdir folder.txt"), 0);
  for (const char* name : {"link.txt", "dangling.txt", "fifo.txt", "folder.txt"}) {
    PendingFailure = 0;
    CreateReport(name);
    EXPECT_EQ(PendingFailure, 5) << name;
  }
  // Creating through link.txt would have emptied this file, and through dangling.txt would have
  // made nowhere.txt.
  EXPECT_EQ(ReadFile("target.txt"), "precious");
  EXPECT_FALSE(testsupport::Exists("nowhere.txt"));
  const std::pair<const char*, FailureCode> others[] = {{"nodir/res.txt", 3}};
  for (const auto& [name, code] : others) {
    PendingFailure = 0;
    CreateReport(name);
    EXPECT_EQ(PendingFailure, code) << name;
  }
  PendingFailure = 0;
  // The refused creations left the report closed; this reopens it on standard output for later
  // tests.
  ResetReport();
}

TEST(ReportDelivery, IsImmediateOnATerminal) {
  SKIP_WITHOUT_CHILDREN();
  testsupport::ChildOptions options;
  options.output_to_terminal = true;
  testsupport::ChildResult result = testsupport::RunChild(
      [] {
        WriteText("one");
        EndLine();
        // No line end follows, so EndWrite alone must deliver this text.
        WriteText("two");
        EndWrite();
        // Without immediate delivery, this stop would lose both.
        ExitProcess(7);
      },
      options);
  EXPECT_EQ(result.exit_code, 7);
  EXPECT_EQ(result.output, "one\r\ntwo");
}

TEST(ReportDelivery, IsHeldOnARedirectedStandardOutput) {
  SKIP_WITHOUT_CHILDREN();
  testsupport::ChildResult result = testsupport::RunChild([] {
    WriteText("one");
    EndLine();
    ExitProcess(7);
  });
  EXPECT_EQ(result.exit_code, 7);
  // The line end delivered nothing and ExitProcess does not hand over held text, so the output
  // stays empty.
  EXPECT_EQ(result.output, "");
}

}  // namespace
}  // namespace chkio
