/*
 * Drives the work file through CreateWorkFile, writes, both kinds of read and closing, and checks
 * the texts and bytes that come back or the code left in PendingFailure. Files made this way have
 * neither watch nor writing behind, so platform calls run in order on the test's thread. The fault
 * tests rely on that: they pick a call by number, and a written record reaches the platform only
 * at a full block, a read or the close.
 */
#include "codecheck/work_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chkio/failure.h"
#include "chkio/text_reader.h"
#include "testsupport/fault_platform.h"
#include "testsupport/files.h"

namespace codecheck {
namespace {

class WorkFileTest : public ::testing::Test {
 protected:
  void SetUp() override { chkio::PendingFailure = 0; }
  void TearDown() override {
    // Comes first, because a test's own platform is already destroyed here and closing would call
    // it. Where the test left no file open, closing stores 103, which the last line clears.
    chkio::SetPlatform(nullptr);
    CloseWorkFile();  // each test starts with the file closed
    chkio::PendingFailure = 0;
  }
  testsupport::InTempDir dir_;
};

DigitString Text(const char* text) {
  DigitString record;
  record.Assign(text);
  return record;
}

TEST_F(WorkFileTest, KeepsRecordsOfElevenBytesAndReadsThemByPosition) {
  testsupport::WriteFile("output2.txt", "old content that must go");
  CreateWorkFile("output2.txt");
  for (int i = 0; i < 5000; ++i) WriteRecord(Text(std::to_string(i).c_str()));
  DigitString record;
  // Blocks hold 372 records, so 371 ends block 0, 372 starts block 1, and 4999 is entry 163 of
  // block 13, which begins at 4836.
  for (int position : {4999, 0, 372, 371, 2500, 0}) {
    ReadRecord(position, &record);
    EXPECT_EQ(record.view(), std::to_string(position));
  }
  DigitString run[3];
  ReadRecords(4997, 3, run);
  EXPECT_EQ(run[2].view(), "4999");
  EXPECT_EQ(chkio::PendingFailure, 0);
  CloseWorkFile();
  EXPECT_EQ(chkio::PendingFailure, 0);
  std::string bytes = testsupport::ReadFile("output2.txt");
  ASSERT_EQ(bytes.size(), 5000u * 11);
  // The literal is split so that the hex escape does not take in the 7, and its size is given
  // because of the zero bytes.
  EXPECT_EQ(bytes.substr(11 * 7, 11), std::string("\x01" "7\0\0\0\0\0\0\0\0\0", 11));
}

TEST_F(WorkFileTest, AReadBeyondTheLastRecordFailsWith100) {
  CreateWorkFile("output2.txt");
  WriteRecord(Text("12"));
  DigitString record;
  ReadRecord(1, &record);
  EXPECT_EQ(chkio::PendingFailure, 100);
  // With a failure still pending, the next read would return at once and the check would see the
  // old 100.
  chkio::PendingFailure = 0;
  DigitString two[2];
  ReadRecords(0, 2, two);
  EXPECT_EQ(chkio::PendingFailure, 100);
}

TEST_F(WorkFileTest, OperationsOnAClosedFileFailWith103) {
  DigitString record;
  ReadRecord(0, &record);
  EXPECT_EQ(chkio::PendingFailure, 103);
  chkio::PendingFailure = 0;
  CloseWorkFile();
  EXPECT_EQ(chkio::PendingFailure, 103);
}

TEST_F(WorkFileTest, AShortWriteIsAFullDisk) {
  testsupport::FaultPlatform platform;
  platform.FailAt(2, testsupport::Fault::kShortWrite);  // create, then write
  chkio::SetPlatform(&platform);
  CreateWorkFile("output2.txt");
  WriteRecord(Text("1"));
  CloseWorkFile();
  EXPECT_EQ(chkio::PendingFailure, 101);
}

TEST_F(WorkFileTest, ARefusedReadKeepsItsCode) {
  CreateWorkFile("output2.txt");
  WriteRecord(Text("1"));
  testsupport::FaultPlatform platform;
  platform.FailAt(2, testsupport::Fault::kError, 162);  // the flush, the read
  chkio::SetPlatform(&platform);
  DigitString record;
  ReadRecord(0, &record);
  EXPECT_EQ(chkio::PendingFailure, 162);
  chkio::SetPlatform(nullptr);
  chkio::PendingFailure = 0;
  CloseWorkFile();
}

TEST_F(WorkFileTest, AShortReadAheadDoesNotHideLaterRecords) {
  CreateWorkFile("output2.txt");
  for (int i = 0; i < 100; ++i) WriteRecord(Text(std::to_string(i).c_str()));
  testsupport::FaultPlatform platform;
  platform.FailAt(2, testsupport::Fault::kShortRead);  // the flush, the read
  chkio::SetPlatform(&platform);
  DigitString record;
  ReadRecord(0, &record);  // its block comes back with half the records
  // Position 99 lies past what the cached block holds, so ReadRecord falls back to a read of that
  // one record.
  ReadRecord(99, &record);
  EXPECT_EQ(chkio::PendingFailure, 0);
  EXPECT_EQ(record.view(), "99");
}

TEST_F(WorkFileTest, RefusesASymbolicLinkAndLeavesItsTarget) {
  SKIP_ON_WINDOWS("a POSIX link: the Win32 layer's tests refuse reparse points where links can be made");
  testsupport::WriteFile("target.txt", "precious");
  ASSERT_EQ(system("ln -s target.txt output2.txt"), 0);
  CreateWorkFile("output2.txt");
  EXPECT_EQ(chkio::PendingFailure, 5);
  EXPECT_EQ(testsupport::ReadFile("target.txt"), "precious");
}

}  // namespace
}  // namespace codecheck
