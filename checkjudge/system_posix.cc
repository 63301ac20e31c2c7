#include "checkjudge/system.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "checkjudge/line_ends.h"

namespace checkjudge {
namespace {

volatile sig_atomic_t g_stop = 0;

void OnStop(int signal_number) { g_stop = signal_number; }

double Now() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string SystemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

}  // namespace

const char kPathSeparators[] = "/";

void WriteMessage(FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

std::string MakeRunDirectory(const std::string& base, std::string* error) {
  std::string pattern = base + "/checkjudge.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    *error = SystemError("cannot make a run directory in " + base);
    return "";
  }
  return pattern;  // mkdtemp makes it with mode 0700
}

std::string DefaultWorkdir() {
  const char* tmpdir = getenv("TMPDIR");
  return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

bool StageFile(const std::string& from, const std::string& to, bool raw,
               bool* missing, std::string* error) {
  *missing = false;
  int in = from.empty() ? STDIN_FILENO : open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *missing = true;
    *error = SystemError("cannot open " + from);
    return false;
  }
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    *error = SystemError("cannot create " + to);
    if (!from.empty()) close(in);
    return false;
  }
  CopyEnd end = CopyStaged(
      [&](char* buffer, size_t size) -> long {
        for (;;) {
          ssize_t n = read(in, buffer, size);
          if (n >= 0 || errno != EINTR) return static_cast<long>(n);
        }
      },
      [&](const char* bytes, size_t size) { return WriteAll(out, bytes, size); }, raw);
  bool ok = end == CopyEnd::kDone;
  if (end == CopyEnd::kReadFailed) {
    *error = SystemError("cannot read " + (from.empty() ? "standard input" : from));
    *missing = true;
  } else if (end == CopyEnd::kWriteFailed) {
    *error = SystemError("cannot write " + to);
  }
  if (close(out) != 0 && ok) {
    *error = SystemError("cannot write " + to);
    ok = false;
  }
  if (!from.empty()) close(in);
  return ok;
}

RunResult RunProgram(const std::string& program,
                     const std::vector<std::string>& arguments,
                     const std::string& directory, const std::string& output_file,
                     double timeout_seconds) {
  RunResult result;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    result.error = SystemError("cannot start " + program);
    return result;
  }
  if (pid == 0) {
    // A group of its own, so a timeout kills all it started.
    setpgid(0, 0);
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    int in = open("/dev/null", O_RDONLY);
    int out = open(output_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (in < 0 || out < 0 || chdir(directory.c_str()) != 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  setpgid(pid, pid);
  double start = Now();
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    bool late = timeout_seconds > 0 && Now() - start > timeout_seconds;
    if (late || g_stop) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      result.timed_out = late;
      waitpid(pid, &status, 0);
      break;
    }
    struct timespec pause = {0, 1000000};  // 1 ms
    nanosleep(&pause, nullptr);
  }
  kill(-pid, SIGKILL);  // anything it left running in its group
  if (WIFEXITED(status)) {
    result.exited = !result.timed_out;
    result.exit_code = WEXITSTATUS(status);
    if (result.exit_code == 127) result.error = "cannot run " + program;
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string path(self, static_cast<size_t>(n));
    path = path.substr(0, path.rfind('/') + 1) + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  const char* search = getenv("PATH");
  std::string directories = search != nullptr ? search : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= directories.size()) {
    size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    std::string directory = directories.substr(start, end - start);
    if (!directory.empty()) {
      std::string path = directory + "/" + name;
      if (access(path.c_str(), X_OK) == 0) return path;
    }
    start = end + 1;
  }
  return "";
}

std::string ReadWholeFile(const std::string& path) {
  std::string content;
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return content;
  char block[1 << 16];
  for (;;) {
    ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    content.append(block, static_cast<size_t>(n));
  }
  close(fd);
  return content;
}

bool WriteWholeFile(const std::string& path, const std::string& content) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, content.data(), content.size());
  return close(fd) == 0 && ok;
}

void RemoveRunDirectory(const std::string& directory) {
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);  // never follows a link
}

void CatchStopSignals() {
  struct sigaction action = {};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int StopSignal() { return g_stop; }

}  // namespace checkjudge
