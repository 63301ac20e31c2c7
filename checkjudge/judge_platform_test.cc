#include "checkjudge/judge_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "checkjudge/system.h"
#include "testsupport/files.h"

namespace checkjudge {
namespace {

using testsupport::ListDirectory;
using testsupport::TempDir;
using testsupport::WriteFile;

// The rule: a CR before every LF that has none.
std::string Converted(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

class JudgePlatformTest : public ::testing::Test {
 protected:
  // The judge's files `input` and `output`, opened as checkjudge opens them.
  RunFiles Files(const std::string& input, const std::string& output) {
    WriteFile(judge_.path() + "/input", input);
    WriteFile(judge_.path() + "/output", output);
    RunFiles files;
    std::string error;
    EXPECT_EQ(OpenJudgeFile(judge_.path() + "/input", &files.input, &error), OpenEnd::kOpened);
    EXPECT_EQ(OpenJudgeFile(judge_.path() + "/output", &files.output, &error), OpenEnd::kOpened);
    files.workdirs = {{work_.path(), "the work place"}};
    opened_.push_back(files);
    return files;
  }

  // All of `name` as the checker reads it, `size` bytes a read.
  static std::string ReadAll(JudgePlatform& platform, const char* name, size_t size) {
    chkio::Handle handle;
    EXPECT_EQ(platform.OpenRead(name, &handle), 0);
    std::string text;
    std::vector<char> buffer(size);
    for (;;) {
      size_t got = 0;
      EXPECT_EQ(platform.Read(handle, buffer.data(), size, &got), 0);
      if (got == 0) break;
      text.append(buffer.data(), got);
    }
    EXPECT_EQ(platform.Close(handle), 0);
    return text;
  }

  void TearDown() override {
    for (RunFiles& files : opened_) {
      CloseJudgeFile(files.input);
      CloseJudgeFile(files.output);
    }
  }

  TempDir judge_, work_;
  MessageBuilder report_{4096, PlainCost};
  std::vector<RunFiles> opened_;
};

// Long answers go through the thread that reads ahead: every arrangement of
// line ends, read in the checker's blocks and in smaller ones, gives the
// converted text; raw, the bytes as they are.
TEST_F(JudgePlatformTest, ReadsLongFilesConvertedWhateverTheReadSize) {
  std::string crlf;
  for (int i = 0; i < 60000; ++i) crlf += std::to_string(i) + "\r\n";
  std::string lf = crlf;
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  const std::string texts[] = {
      crlf, lf,
      crlf.substr(0, 300000) + lf,           // the first LF alone far into the file
      crlf.substr(0, 65535) + "\r" + lf,     // a CR at a block's end, its LF after it
      lf.substr(0, 65536) + "\r\n\r" + lf,   // a CR alone between blocks
      std::string(200000, '\n'),             // the text doubles
  };
  for (const std::string& text : texts) {
    for (size_t size : {size_t{65536}, size_t{1000}, size_t{2}}) {
      for (bool raw : {false, true}) {
        RunFiles files = Files("10\n", text);
        files.raw = raw;
        JudgePlatform platform(chkio::RealPlatform(), files, report_);
        std::string got = ReadAll(platform, "output.txt", size);
        EXPECT_TRUE(got == (raw ? text : Converted(text)))
            << "size " << size << " raw " << raw << " of " << text.size();
        EXPECT_TRUE(platform.trouble().empty()) << platform.trouble();
      }
    }
  }
}

// The checker may stop reading anywhere: the thread ends with the run.
TEST_F(JudgePlatformTest, AReadStoppedEarlyEndsTheReadingAhead) {
  std::string lf;
  for (int i = 0; i < 200000; ++i) lf += std::to_string(i) + "\n";
  for (int blocks : {1, 2, 3, 8}) {
    RunFiles files = Files("10\n", lf);
    JudgePlatform platform(chkio::RealPlatform(), files, report_);
    chkio::Handle handle;
    ASSERT_EQ(platform.OpenRead("output.txt", &handle), 0);
    std::vector<char> buffer(65536);
    std::string got;
    for (int i = 0; i < blocks; ++i) {
      size_t count = 0;
      ASSERT_EQ(platform.Read(handle, buffer.data(), buffer.size(), &count), 0);
      got.append(buffer.data(), count);
    }
    EXPECT_EQ(got, Converted(lf).substr(0, got.size()));
    if (blocks % 2 == 0) {
      EXPECT_EQ(platform.Close(handle), 0);
    }  // else Finish ends it
    platform.Finish();
  }
}

// Whether the task input holds a number, as the checker has read it.
TEST_F(JudgePlatformTest, TellsATaskInputWithNoNumber) {
  const struct {
    std::string input;
    bool blank;
  } cases[] = {
      {"", true},           {" \r\n\t\n\x0c", true},    {"\x1a" "10\n", true},
      {"10\n", false},      {"  \n\n-\n", false},        {"0", false},
      {std::string(70000, ' ') + "7", false},           {std::string(70000, '\n'), true},
  };
  for (const auto& c : cases) {
    RunFiles files = Files(c.input, "");
    JudgePlatform platform(chkio::RealPlatform(), files, report_);
    EXPECT_FALSE(platform.input_blank());  // nothing read yet
    ReadAll(platform, "input.txt", 65536);
    EXPECT_EQ(platform.input_blank(), c.blank) << c.input.substr(0, 20);
  }
}

// Each place in turn takes the run directory; only the note says which did.
TEST_F(JudgePlatformTest, MakesTheRunDirectoryInTheFirstPlaceThatTakesIt) {
  std::string not_a_directory = judge_.path() + "/input";
  RunFiles files = Files("10\n", "");
  files.workdirs = {{judge_.path() + "/gone", "TMPDIR"},
                    {not_a_directory, "/tmp"},
                    {work_.path(), "the current directory"}};
  files.keep = true;  // so that the directory stays to be seen
  {
    JudgePlatform platform(chkio::RealPlatform(), files, report_);
    chkio::Handle handle;
    ASSERT_EQ(platform.Create("output2.txt", true, &handle), 0) << platform.trouble();
    EXPECT_EQ(platform.run_directory().rfind(work_.path() + "/checkjudge.", 0), 0u);
    EXPECT_NE(platform.workdir_note().find("in " + judge_.path() + "/gone"), std::string::npos);
    EXPECT_NE(platform.workdir_note().find("in " + not_a_directory), std::string::npos);
    EXPECT_NE(platform.workdir_note().find("made in the current directory"), std::string::npos);
    EXPECT_TRUE(platform.trouble().empty());
    EXPECT_EQ(platform.Close(handle), 0);
  }
  std::vector<std::string> made = ListDirectory(work_.path());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(ListDirectory(work_.path() + "/" + made[0]), std::vector<std::string>{"output2.txt"});
  RemoveRunDirectory(work_.path() + "/" + made[0], {"output2.txt"});
  EXPECT_TRUE(ListDirectory(work_.path()).empty());
  files.keep = false;
  // The first place that takes it leaves no note.
  files.workdirs = {{work_.path(), "TMPDIR"}, {not_a_directory, "/tmp"}};
  {
    JudgePlatform platform(chkio::RealPlatform(), files, report_);
    chkio::Handle handle;
    ASSERT_EQ(platform.Create("output2.txt", true, &handle), 0);
    EXPECT_TRUE(platform.workdir_note().empty());
    EXPECT_EQ(platform.Close(handle), 0);
  }
  // No place at all: the judge's trouble.
  files.workdirs = {{judge_.path() + "/gone", "TMPDIR"}, {not_a_directory, "/tmp"}};
  JudgePlatform platform(chkio::RealPlatform(), files, report_);
  chkio::Handle handle;
  EXPECT_EQ(platform.Create("output2.txt", true, &handle), 5);
  EXPECT_NE(platform.trouble().find("cannot make a run directory in " + judge_.path() + "/gone"),
            std::string::npos)
      << platform.trouble();
}

// A confined run keeps the checker's files in memory: no directory is
// made, no thread started; positioned and sequential transfers meet, a
// far write leaves zeros before it, and the names go as on disk.
TEST_F(JudgePlatformTest, AConfinedRunKeepsItsFilesInMemory) {
  RunFiles files = Files("10\n", "");
  files.confined = true;
  JudgePlatform platform(chkio::RealPlatform(), files, report_);
  chkio::Platform::Thread thread = nullptr;
  EXPECT_FALSE(platform.StartThread([](void*) {}, nullptr, &thread));
  chkio::Handle work;
  char name[chkio::kNameSize];
  ASSERT_EQ(platform.CreateTemporary("output2.txt", &work, name), 0);
  EXPECT_EQ(std::string(name).rfind("output2.txt.", 0), 0u);
  std::string bytes;
  for (int i = 0; bytes.size() < 700000; ++i) bytes += std::to_string(i) + ";";
  size_t put = 0;
  for (size_t at = 0; at < bytes.size(); at += put) {
    ASSERT_EQ(platform.Write(work, bytes.data() + at, std::min<size_t>(70001, bytes.size() - at),
                             &put),
              0);
  }
  std::string back(bytes.size() + 10, '\0');
  size_t got = 0;
  ASSERT_EQ(platform.ReadAt(work, 0, &back[0], back.size(), &got), 0);
  EXPECT_EQ(got, bytes.size());
  EXPECT_TRUE(back.substr(0, got) == bytes);
  ASSERT_EQ(platform.WriteAt(work, 5, "XY", 2, &put), 0);
  ASSERT_EQ(platform.ReadAt(work, 4, &back[0], 4, &got), 0);
  EXPECT_EQ(back.substr(0, 4), bytes.substr(4, 1) + "XY" + bytes.substr(7, 1));
  EXPECT_EQ(platform.Replace(name, "output2.txt"), 0);
  EXPECT_EQ(platform.Remove("output2.txt"), 0);
  EXPECT_EQ(platform.Remove("output2.txt"), 2);
  // The scratch file: far writes, holes of zeros.
  chkio::Handle scratch = platform.OpenScratch(".");
  ASSERT_GE(scratch, 0);
  ASSERT_EQ(platform.WriteAt(scratch, 3000000, "far", 3, &put), 0);
  std::string hole(6, 'x');
  ASSERT_EQ(platform.ReadAt(scratch, 2999997, &hole[0], 6, &got), 0);
  EXPECT_EQ(got, 6u);
  EXPECT_EQ(hole, std::string(3, '\0') + "far");
  EXPECT_EQ(platform.Close(scratch), 0);
  EXPECT_EQ(platform.Close(work), 0);
  platform.Finish();
  EXPECT_TRUE(platform.run_directory().empty());
  EXPECT_TRUE(ListDirectory(work_.path()).empty());
  EXPECT_TRUE(platform.trouble().empty()) << platform.trouble();
}

}  // namespace
}  // namespace checkjudge
