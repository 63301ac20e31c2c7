// The POSIX layer's safe forms and its reading of write results.
#include "chkio/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/files.h"

namespace chkio {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(Platform, AReaderNeverWaits) {
  // A file that says it is regular may still block on read (a kernel
  // interface behind a link); the descriptor is non-blocking so such a
  // read fails instead of hanging the checker.
  testsupport::InTempDir dir;
  WriteFile("input.txt", "1\r\n");
  Handle handle = -1;
  ASSERT_EQ(RealPlatform().OpenRead("input.txt", &handle), 0);
  int flags = fcntl(handle, F_GETFL);
  EXPECT_NE(flags & O_NONBLOCK, 0);
  char byte;
  size_t got = 0;
  EXPECT_EQ(RealPlatform().Read(handle, &byte, 1, &got), 0);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(RealPlatform().Close(handle), 0);
  EXPECT_EQ(MapError(EAGAIN), EAGAIN);  // a read that would wait keeps its number
}

TEST(Platform, ACreateRefusesANameWithAnotherLink) {
  testsupport::InTempDir dir;
  WriteFile("output.txt", "the answer");
  ASSERT_EQ(link("output.txt", "output2.txt"), 0);
  Handle handle = -1;
  EXPECT_EQ(RealPlatform().Create("output2.txt", true, &handle), 5);
  EXPECT_EQ(ReadFile("output.txt"), "the answer");
  // Once the other name is gone the file is the checker's to replace.
  ASSERT_EQ(unlink("output.txt"), 0);
  ASSERT_EQ(RealPlatform().Create("output2.txt", true, &handle), 0);
  EXPECT_EQ(RealPlatform().Close(handle), 0);
  EXPECT_EQ(ReadFile("output2.txt"), "");
}

TEST(Platform, ACreateGivesAnEmptyFileWhateverWasThere) {
  // An empty file is taken as it is, without a truncation; any other is
  // emptied.
  for (const char* before : {"", "an old report\r\n"}) {
    testsupport::InTempDir dir;
    WriteFile("res.txt", before);
    Handle handle = -1;
    ASSERT_EQ(RealPlatform().Create("res.txt", false, &handle), 0) << before;
    size_t put = 0;
    EXPECT_EQ(RealPlatform().Write(handle, "new", 3, &put), 0) << before;
    EXPECT_EQ(RealPlatform().Close(handle), 0) << before;
    EXPECT_EQ(ReadFile("res.txt"), "new") << before;
  }
}

TEST(Platform, ARefusedWriteFailsEvenOnADevice) {
  // /dev/full refuses every write with "no space": a failure, not a
  // device's short count.
  int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  size_t put = 0;
  EXPECT_EQ(RealPlatform().Write(fd, "report", 6, &put), 101);
  EXPECT_EQ(put, 0u);
  close(fd);
}

}  // namespace
}  // namespace chkio
