// checkjudge's work file in a place that takes the run directory but has
// no room for the file (a small TMPDIR): it moves whole to the next place
// and the run goes on there, its report as a run with room gives it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "checkjudge/judge_platform.h"
#include "checkjudge/message.h"
#include "checkjudge/system.h"
#include "chkio/platform.h"
#include "codecheck/codecheck.h"
#include "testsupport/files.h"

namespace {

using checkjudge::JudgePlatform;
using checkjudge::RunFiles;
using testsupport::ListDirectory;
using testsupport::TempDir;

// The real platform with one small place: the files made under `small`
// take `room` bytes in all, as on a small tmpfs, and none is made once it
// is full (no room for one more inode); a write beyond the room puts what
// fits and fails with 101.
class SmallPlace final : public chkio::Platform {
 public:
  SmallPlace(const std::string& small, size_t room) : small_(small + "/"), room_(room) {}

  chkio::FailureCode OpenRead(const char* name, chkio::Handle* handle) override {
    return real_.OpenRead(name, handle);
  }
  chkio::FailureCode Create(const char* name, bool read_write, chkio::Handle* handle) override {
    if (Full(name)) return 101;
    chkio::FailureCode code = real_.Create(name, read_write, handle);
    return Took(name, code, *handle);
  }
  chkio::FailureCode CreateTemporary(const char* prefix, chkio::Handle* handle,
                                     char (&name)[chkio::kNameSize]) override {
    if (Full(prefix)) return 101;
    chkio::FailureCode code = real_.CreateTemporary(prefix, handle, name);
    return Took(prefix, code, *handle);
  }
  chkio::FailureCode Replace(const char* from, const char* to) override {
    return real_.Replace(from, to);
  }
  chkio::FailureCode Remove(const char* name) override { return real_.Remove(name); }
  chkio::FailureCode Read(chkio::Handle handle, void* buffer, size_t size,
                          size_t* got) override {
    return real_.Read(handle, buffer, size, got);
  }
  chkio::FailureCode ReadAt(chkio::Handle handle, int64_t offset, void* buffer, size_t size,
                            size_t* got) override {
    return real_.ReadAt(handle, offset, buffer, size, got);
  }
  chkio::FailureCode Write(chkio::Handle handle, const void* buffer, size_t size,
                           size_t* put) override {
    size_t fits = Fits(handle, size);
    chkio::FailureCode code = real_.Write(handle, buffer, fits, put);
    return code == 0 && fits < size ? 101 : code;
  }
  chkio::FailureCode WriteAt(chkio::Handle handle, int64_t offset, const void* buffer,
                             size_t size, size_t* put) override {
    size_t fits = Fits(handle, size);
    chkio::FailureCode code = real_.WriteAt(handle, offset, buffer, fits, put);
    return code == 0 && fits < size ? 101 : code;
  }
  chkio::FailureCode Close(chkio::Handle handle) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      small_files_.erase(handle);
    }
    return real_.Close(handle);
  }
  bool IsCharDevice(chkio::Handle handle) override { return real_.IsCharDevice(handle); }
  chkio::Handle OpenScratch(const char* directory) override {
    return real_.OpenScratch(directory);
  }
  bool StartThread(void (*body)(void*), void* context, Thread* thread) override {
    return real_.StartThread(body, context, thread);
  }
  void JoinThread(Thread thread) override { real_.JoinThread(thread); }
  chkio::ClockTime TimeOfDay() override { return real_.TimeOfDay(); }
  chkio::InterruptFlagValue* InterruptFlag() override { return real_.InterruptFlag(); }
  [[noreturn]] void Exit(int exit_code) override {
    real_.Exit(exit_code);
    std::abort();  // the real platform's Exit does not return
  }

 private:
  bool Full(const char* name) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::strncmp(name, small_.c_str(), small_.size()) == 0 && used_ >= room_;
  }
  chkio::FailureCode Took(const char* name, chkio::FailureCode code, chkio::Handle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (code == 0 && std::strncmp(name, small_.c_str(), small_.size()) == 0) {
      small_files_.insert(handle);
    }
    return code;
  }
  // How many of `size` bytes the place of `handle` takes.
  size_t Fits(chkio::Handle handle, size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (small_files_.count(handle) == 0) return size;
    size_t fits = room_ - used_ < size ? room_ - used_ : size;
    used_ += fits;
    return fits;
  }

  chkio::Platform& real_ = chkio::RealPlatform();
  std::string small_;
  size_t room_;
  size_t used_ = 0;
  std::mutex mutex_;  // the work file is written behind, on other threads
  std::set<chkio::Handle> small_files_;
};

class WorkPlaceTest : public ::testing::Test {
 protected:
  RunFiles Files(const std::string& input, const std::string& output) {
    testsupport::WriteFile(judge_ / "input", input);
    testsupport::WriteFile(judge_ / "output", output);
    RunFiles files;
    std::string error;
    EXPECT_EQ(checkjudge::OpenJudgeFile(judge_ / "input", &files.input, &error),
              checkjudge::OpenEnd::kOpened);
    EXPECT_EQ(checkjudge::OpenJudgeFile(judge_ / "output", &files.output, &error),
              checkjudge::OpenEnd::kOpened);
    files.workdirs = {{small_.path(), "TMPDIR"}, {roomy_.path(), "/tmp"}};
    return files;
  }

  static void Close(RunFiles& files) {
    checkjudge::CloseJudgeFile(files.input);
    checkjudge::CloseJudgeFile(files.output);
  }

  TempDir judge_, small_, roomy_;
};

// Written in blocks and read back by position: the bytes are whole, and
// the small place is left as it was found.
TEST_F(WorkPlaceTest, AWorkFileThatFindsNoRoomMovesWhole) {
  std::string bytes;
  for (int i = 0; bytes.size() < 1000000; ++i) bytes += std::to_string(i * 7919) + ",";
  for (size_t room : {size_t{0}, size_t{4096}, size_t{300001}}) {
    RunFiles files = Files("10\n", "");
    checkjudge::MessageBuilder report(4096, checkjudge::PlainCost);
    SmallPlace inner(small_.path(), room);
    {
      JudgePlatform platform(inner, files, report);
      chkio::Handle handle;
      char name[chkio::kNameSize];
      ASSERT_EQ(platform.CreateTemporary("output2.txt", &handle, name), 0) << room;
      for (size_t at = 0; at < bytes.size(); at += 65533) {
        size_t part = std::min<size_t>(65533, bytes.size() - at);
        size_t put = 0;
        ASSERT_EQ(platform.Write(handle, bytes.data() + at, part, &put), 0) << room;
        ASSERT_EQ(put, part);
      }
      std::string back(bytes.size(), '\0');
      for (size_t at = 0; at < bytes.size(); at += 4099) {
        size_t got = 0;
        ASSERT_EQ(platform.ReadAt(handle, static_cast<int64_t>(at), &back[at],
                                  std::min<size_t>(4099, bytes.size() - at), &got),
                  0);
      }
      EXPECT_TRUE(back == bytes) << room;
      EXPECT_NE(platform.workdir_note().find("TMPDIR has no room for the work file; the run "
                                             "directory is made in /tmp"),
                std::string::npos)
          << platform.workdir_note();
      EXPECT_TRUE(platform.trouble().empty()) << platform.trouble();
      EXPECT_TRUE(ListDirectory(small_.path()).empty()) << room;
      EXPECT_EQ(platform.Close(handle), 0);
    }
    EXPECT_TRUE(ListDirectory(roomy_.path()).empty()) << room;
    Close(files);
  }
}

// With no place after it, the write fails as it always did.
TEST_F(WorkPlaceTest, TheLastPlaceFullFailsTheWrite) {
  RunFiles files = Files("10\n", "");
  files.workdirs = {{small_.path(), "TMPDIR"}};
  checkjudge::MessageBuilder report(4096, checkjudge::PlainCost);
  SmallPlace inner(small_.path(), 1000);
  JudgePlatform platform(inner, files, report);
  chkio::Handle handle;
  char name[chkio::kNameSize];
  ASSERT_EQ(platform.CreateTemporary("output2.txt", &handle, name), 0);
  std::string bytes(5000, 'x');
  size_t put = 0;
  EXPECT_EQ(platform.Write(handle, bytes.data(), bytes.size(), &put), 101);
  EXPECT_EQ(put, 1000u);
  EXPECT_TRUE(platform.workdir_note().empty());
  platform.Finish();
  EXPECT_TRUE(ListDirectory(small_.path()).empty());
  Close(files);
}

// codecheck over a small TMPDIR, its work file written behind on threads:
// the message is the one of a run with room.
TEST_F(WorkPlaceTest, ARunOverASmallPlaceReportsAsOneWithRoom) {
  std::string answer;
  for (int i = 0; i < 300000; ++i) answer += std::to_string(1000000 + i * 7) + "\n";
  struct Run {
    int exit_code = -1;
    std::string message;
    std::string trouble;
  };
  auto run = [&](size_t room) {
    RunFiles files = Files("300000\n", answer);
    checkjudge::MessageBuilder report(60000, checkjudge::PlainCost);
    SmallPlace inner(small_.path(), room);
    Run result;
    {
      JudgePlatform platform(inner, files, report);
      chkio::Platform* before = chkio::SetPlatform(&platform);
      try {
        codecheck::RunCodecheck();
      } catch (const checkjudge::CheckerEnded& end) {
        result.exit_code = end.exit_code;
      }
      chkio::SetPlatform(before);
      result.trouble = platform.trouble() + platform.printed();
      report.Finish();
      static const std::regex kTime("\n[0-9]+\\.[0-9][0-9]\n");
      result.message = std::regex_replace(report.Compose("", ""), kTime, "\nTIME\n");
    }
    EXPECT_TRUE(ListDirectory(small_.path()).empty()) << room;
    EXPECT_TRUE(ListDirectory(roomy_.path()).empty()) << room;
    Close(files);
    return result;
  };
  Run roomy = run(SIZE_MAX);
  ASSERT_EQ(roomy.exit_code, 0);
  ASSERT_NE(roomy.message.find("ERROR"), std::string::npos);  // a report of error lines
  for (size_t room : {size_t{0}, size_t{70000}, size_t{1000000}}) {
    Run small = run(room);
    EXPECT_EQ(small.exit_code, roomy.exit_code) << room;
    EXPECT_TRUE(small.message == roomy.message) << room << ":\n" << small.message.substr(0, 500);
    EXPECT_EQ(small.trouble, roomy.trouble) << room;
  }
}

}  // namespace
