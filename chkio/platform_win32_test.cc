// The Win32 layer's error table and safe forms.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "chkio/platform.h"
#include "testsupport/files.h"

namespace chkio {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(Win32Platform, MapsWindowsErrorsToTheCheckersCodes) {
  const struct {
    DWORD error;
    FailureCode code;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 2},   {ERROR_PATH_NOT_FOUND, 3},   {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},    {ERROR_WRITE_PROTECT, 150},  {ERROR_BAD_UNIT, 151},
      {ERROR_NOT_READY, 152},      {ERROR_CRC, 154},            {ERROR_SEEK, 156},
      {ERROR_WRITE_FAULT, 160},    {ERROR_READ_FAULT, 161},     {ERROR_GEN_FAILURE, 162},
      {ERROR_DISK_FULL, 101},      {ERROR_HANDLE_DISK_FULL, 101},
      // The same meaning as a listed code: its code, whatever the number.
      {ERROR_SHARING_VIOLATION, 5},      // 32 would read as a closed pipe
      {ERROR_CANT_RESOLVE_FILENAME, 5},  // a link loop, 1921: above 255
      {1295, 101},                       // the disk quota exceeded
      {ERROR_DIRECTORY, 3},              // 267
      {ERROR_BAD_PATHNAME, 3},           // 161 would read as a read fault
      {ERROR_INVALID_NAME, 3},
      {ERROR_BROKEN_PIPE, 32},     {ERROR_NO_DATA, 32},      {ERROR_PIPE_NOT_CONNECTED, 32},
      // Anything else: the general failure.
      {ERROR_INVALID_PARAMETER, 162},    // 87
      {ERROR_BAD_FORMAT, 162},           // 11 would read as a read that waits
      {ERROR_NOT_SUPPORTED, 162},        // 50
      {5000, 162},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapError(static_cast<int>(c.error)), c.code) << c.error;
  }
}

TEST(Win32Platform, OpensOnlyRegularFilesForReading) {
  testsupport::InTempDir dir;
  Handle handle = -1;
  EXPECT_EQ(RealPlatform().OpenRead("input.txt", &handle), 2);
  EXPECT_EQ(RealPlatform().OpenRead("missing/input.txt", &handle), 3);
  ASSERT_TRUE(CreateDirectoryA("folder", nullptr));
  EXPECT_EQ(RealPlatform().OpenRead("folder", &handle), 5);
  EXPECT_EQ(RealPlatform().OpenRead("NUL", &handle), 5);  // a device
  WriteFile("input.txt", "1\r\n");
  ASSERT_EQ(RealPlatform().OpenRead("input.txt", &handle), 0);
  char bytes[8];
  size_t got = 0;
  EXPECT_EQ(RealPlatform().Read(handle, bytes, sizeof bytes, &got), 0);
  EXPECT_EQ(std::string(bytes, got), "1\r\n");
  EXPECT_EQ(RealPlatform().Read(handle, bytes, sizeof bytes, &got), 0);
  EXPECT_EQ(got, 0u);  // the end
  EXPECT_EQ(RealPlatform().Close(handle), 0);
}

TEST(Win32Platform, ACreateRefusesWhatIsNoSingleRegularFile) {
  testsupport::InTempDir dir;
  Handle handle = -1;
  ASSERT_TRUE(CreateDirectoryA("res.txt", nullptr));
  EXPECT_EQ(RealPlatform().Create("res.txt", false, &handle), 5);
  EXPECT_EQ(RealPlatform().Create("NUL", false, &handle), 5);
  // A second name of the answer: emptying it would empty the answer.
  WriteFile("output.txt", "the answer");
  ASSERT_TRUE(CreateHardLinkA("output2.txt", "output.txt", nullptr));
  EXPECT_EQ(RealPlatform().Create("output2.txt", true, &handle), 5);
  EXPECT_EQ(ReadFile("output.txt"), "the answer");
  // A symbolic link, where this system lets the test make one (wine says
  // it made one and makes nothing).
  if (CreateSymbolicLinkA("linked.txt", "output.txt", 0) &&
      GetFileAttributesA("linked.txt") != INVALID_FILE_ATTRIBUTES) {
    EXPECT_EQ(RealPlatform().Create("linked.txt", false, &handle), 5);
    EXPECT_EQ(ReadFile("output.txt"), "the answer");
  }
  // A single regular file is emptied.
  WriteFile("single.txt", "old report");
  ASSERT_EQ(RealPlatform().Create("single.txt", false, &handle), 0);
  EXPECT_EQ(RealPlatform().Close(handle), 0);
  EXPECT_EQ(ReadFile("single.txt"), "");
}

// A reparse point that is no link (as a cloud placeholder or a
// deduplicated file is) is read and written as the file it is, where this
// system lets the test make one; a name in letters outside the ANSI code
// page opens too.
TEST(Win32Platform, TakesReparsePointsThatAreNoLinksAndAnyName) {
  testsupport::InTempDir dir;
  Handle handle = -1;
  const char kName[] = "\xD0\x9E\xD1\x82\xD0\xB2\xD0\xB5\xD1\x82.txt";  // UTF-8 Cyrillic
  ASSERT_EQ(RealPlatform().Create(kName, false, &handle), 0);
  size_t put = 0;
  ASSERT_EQ(RealPlatform().Write(handle, "12", 2, &put), 0);
  ASSERT_EQ(RealPlatform().Close(handle), 0);
  ASSERT_EQ(RealPlatform().OpenRead(kName, &handle), 0);
  EXPECT_EQ(RealPlatform().Close(handle), 0);
  EXPECT_EQ(RealPlatform().Remove(kName), 0);

  WriteFile("placeholder.txt", "3\r\n");
  HANDLE file = CreateFileA("placeholder.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // A tag of no Microsoft filter, with its GUID.
  REPARSE_GUID_DATA_BUFFER point = {};
  point.ReparseTag = 0x00000123;
  point.ReparseGuid = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  DWORD done = 0;
  bool made = DeviceIoControl(file, FSCTL_SET_REPARSE_POINT, &point,
                              REPARSE_GUID_DATA_BUFFER_HEADER_SIZE, nullptr, 0, &done, nullptr);
  CloseHandle(file);
  DWORD attributes = GetFileAttributesA("placeholder.txt");
  if (!made || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "this system makes no reparse point of another tag";
  }
  ASSERT_EQ(RealPlatform().OpenRead("placeholder.txt", &handle), 0);
  EXPECT_EQ(RealPlatform().Close(handle), 0);
  EXPECT_EQ(RealPlatform().Create("placeholder.txt", false, &handle), 0);
  EXPECT_EQ(RealPlatform().Close(handle), 0);
}

TEST(Win32Platform, AReadAtAnOffsetLeavesTheWritingPlace) {
  testsupport::InTempDir dir;
  Handle handle = -1;
  ASSERT_EQ(RealPlatform().Create("work.txt", true, &handle), 0);
  size_t put = 0;
  ASSERT_EQ(RealPlatform().Write(handle, "abcdef", 6, &put), 0);
  EXPECT_EQ(put, 6u);
  char bytes[4];
  size_t got = 0;
  EXPECT_EQ(RealPlatform().ReadAt(handle, 1, bytes, 2, &got), 0);
  EXPECT_EQ(std::string(bytes, got), "bc");
  EXPECT_EQ(RealPlatform().ReadAt(handle, 5, bytes, 4, &got), 0);
  EXPECT_EQ(std::string(bytes, got), "f");  // short at the end
  ASSERT_EQ(RealPlatform().Write(handle, "g", 1, &put), 0);
  EXPECT_EQ(RealPlatform().Close(handle), 0);
  EXPECT_EQ(ReadFile("work.txt"), "abcdefg");
}

TEST(Win32Platform, MakesTemporariesAndReplacesOnlyWritableSingleFiles) {
  testsupport::InTempDir dir;
  Handle first = -1;
  Handle second = -1;
  char first_name[kNameSize];
  char second_name[kNameSize];
  ASSERT_EQ(RealPlatform().CreateTemporary("output2.txt", &first, first_name), 0);
  ASSERT_EQ(RealPlatform().CreateTemporary("output2.txt", &second, second_name), 0);
  EXPECT_EQ(std::string(first_name).substr(0, 12), "output2.txt.");
  EXPECT_EQ(std::string(first_name).size(), 18u);
  EXPECT_NE(std::string(first_name), std::string(second_name));
  size_t put = 0;
  ASSERT_EQ(RealPlatform().Write(first, "records", 7, &put), 0);
  EXPECT_EQ(RealPlatform().Close(first), 0);
  EXPECT_EQ(RealPlatform().Close(second), 0);
  // A read-only file is not the checker's to replace.
  WriteFile("output2.txt", "kept");
  ASSERT_TRUE(SetFileAttributesA("output2.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(RealPlatform().Replace(first_name, "output2.txt"), 5);
  EXPECT_EQ(ReadFile("output2.txt"), "kept");
  ASSERT_TRUE(SetFileAttributesA("output2.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(RealPlatform().Replace(first_name, "output2.txt"), 0);
  EXPECT_EQ(ReadFile("output2.txt"), "records");
  EXPECT_EQ(RealPlatform().Remove(second_name), 0);
  EXPECT_EQ(RealPlatform().Remove(second_name), 2);
}

}  // namespace
}  // namespace chkio
