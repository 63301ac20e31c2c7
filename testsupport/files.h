// Files and directories for tests.
#pragma once

#include <string>
#include <vector>

/// Skips a test whose case has no Windows form (a FIFO, a POSIX link or
/// permission), saying why.
#ifdef _WIN32
#define SKIP_ON_WINDOWS(why) GTEST_SKIP() << (why)
#else
#define SKIP_ON_WINDOWS(why) (void)0
#endif

namespace testsupport {

/// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

/// Writes `content` as the whole file.
void WriteFile(const std::string& path, const std::string& content);

/// Whether something exists under the name (a dangling link included).
bool Exists(const std::string& path);

/// Whether `text` is well-formed UTF-8 (characters of up to three bytes).
bool IsValidUtf8(const std::string& text);

/// The names in a directory, sorted; empty when it cannot be read.
std::vector<std::string> ListDirectory(const std::string& path);

/// A new empty directory that is removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  /// The path of `name` inside the directory.
  std::string operator/(const std::string& name) const {
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};

/// Makes a new temporary directory the current one for the scope.
class InTempDir {
 public:
  InTempDir();
  ~InTempDir();
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::string previous_;
};

}  // namespace testsupport
