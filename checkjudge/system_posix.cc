#include <errno.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "checkjudge/system.h"

namespace checkjudge {
namespace {

// Set by a signal or console handler, or the timer, and read by every
// thread, the one that reads ahead too: lock-free.
chkio::InterruptFlagValue g_stop_flag{0};
volatile std::sig_atomic_t g_stop_signal = 0;
volatile std::sig_atomic_t g_timed_out = 0;
bool g_confined = false;  // Confine: no handler, no timer, no terminal query, no poll
bool g_input_closed = false;
bool g_output_closed = false;  // standard output: what is written there is lost

// One timer serves both the --timeout limit and the stop: once a stop has
// come, it fires every 10 ms, so an open or a read that began to wait just
// after the flag was looked at is still broken off at once.
timer_t g_timer;
bool g_have_timer = false;
constexpr long kKickNanoseconds = 10 * 1000 * 1000;

void Kick() {
  if (!g_have_timer) return;
  struct itimerspec every = {};
  every.it_value.tv_nsec = kKickNanoseconds;
  every.it_interval.tv_nsec = kKickNanoseconds;
  timer_settime(g_timer, 0, &every, nullptr);  // safe in a signal handler
}

void OnStop(int signal_number) {
  if (g_stop_signal == 0) g_stop_signal = signal_number;
  g_stop_flag = 1;
  Kick();
}

void OnTimer(int) {
  if (g_stop_flag == 0) {
    g_timed_out = 1;
    g_stop_flag = 1;
  }
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Waits until `fd` (non-blocking) can be read, or a stop arrives.
bool WaitReadable(int fd) {
  while (g_stop_flag == 0) {
    struct pollfd wanted = {fd, POLLIN, 0};
    if (poll(&wanted, 1, 100) > 0) return true;
  }
  return false;
}

}  // namespace

const char kPathSeparators[] = "/";

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void GuardStandardStreams() {
  // fstat and a null device opened for reading: a confined sandbox forbids
  // fcntl and every open for writing, and this runs before the command line
  // says whether the run is confined. Writing to a stream put there fails,
  // as a write to a closed one does.
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat info;
    if (fstat(fd, &info) == 0 || errno != EBADF) continue;
    int null = open("/dev/null", O_RDONLY | O_NOCTTY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
    if (fd == 0) g_input_closed = true;
    if (fd == 1) g_output_closed = true;
  }
}

bool HeapAtHand(size_t bytes) {
  // By default as much as the C++ library's reserve of exceptions asks for
  // at its start: it was had then if this is now.
  // Volatile: a compiler may otherwise take the unused block for granted.
  void* volatile probe = std::malloc(bytes);
  bool had = probe != nullptr;
  std::free(probe);
  return had;
}

void LeanHeap() {
#if defined(__GLIBC__)
  mallopt(M_TOP_PAD, 0);
#endif
}

bool WriteMessage(FILE* stream, const std::string& text) {
  std::fflush(stream);
  int fd = fileno(stream);
  if (fd == STDOUT_FILENO && g_output_closed && !text.empty()) return false;
  const char* bytes = text.data();
  size_t size = text.size();
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

OpenEnd OpenJudgeFile(const std::string& path, JudgeFile* file, std::string* error) {
  *file = JudgeFile();
  struct stat info;
  if (path.empty()) {
    if (g_input_closed) {
      *error = "standard input is closed";
      return OpenEnd::kRefused;
    }
    if (fstat(STDIN_FILENO, &info) != 0) {
      *error = SystemError("standard input cannot be read");
      return OpenEnd::kRefused;
    }
    // A terminal is read as it is typed; any other device is no answer. A
    // confined run may not ask (isatty is an ioctl): a device is refused.
    bool terminal = S_ISCHR(info.st_mode) && !g_confined && isatty(STDIN_FILENO);
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode) && !terminal) {
      *error = "standard input is neither a file nor a pipe";
      return OpenEnd::kRefused;
    }
    file->native = STDIN_FILENO;
    file->pipe = !S_ISREG(info.st_mode);
    return OpenEnd::kOpened;
  }
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) {
      *error = SystemError("cannot open " + path);
      return OpenEnd::kMissing;
    }
    *error = SystemError("cannot open " + path);
    return OpenEnd::kRefused;
  }
  if (S_ISDIR(info.st_mode)) {
    *error = path + " is a directory";
    return OpenEnd::kRefused;
  }
  if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
    // A device would be read without end (/dev/zero) or have effects of
    // its own.
    *error = path + " is neither a file nor a pipe";
    return OpenEnd::kRefused;
  }
  // A FIFO's open waits for its writer; a stop breaks it off. A regular
  // file's open never waits, and O_NONBLOCK keeps it so should a FIFO have
  // taken its name since it was looked at.
  int flags = O_RDONLY | O_NOCTTY | O_CLOEXEC | (S_ISFIFO(info.st_mode) ? 0 : O_NONBLOCK);
  int fd = -1;
  for (;;) {
    if (g_stop_flag != 0) return OpenEnd::kStopped;
    fd = open(path.c_str(), flags);
    if (fd >= 0 || errno != EINTR) break;
  }
  if (fd < 0) {
    bool missing = errno == ENOENT;
    *error = SystemError("cannot open " + path);
    return missing ? OpenEnd::kMissing : OpenEnd::kRefused;
  }
  if (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))) {
    close(fd);
    *error = path + " is neither a file nor a pipe";
    return OpenEnd::kRefused;
  }
  file->native = fd;
  file->owned = true;
  file->pipe = S_ISFIFO(info.st_mode);
  return OpenEnd::kOpened;
}

long ReadJudgeFile(JudgeFile& file, char* buffer, size_t size, std::string* error) {
  int fd = static_cast<int>(file.native);
  for (;;) {
    if (g_stop_flag != 0) return -2;
    ssize_t n = read(fd, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && !g_confined) {
      // A pipe inherited without blocking: wait for it here (a confined
      // run may not poll: it fails the read).
      if (!WaitReadable(fd)) return -2;
      continue;
    }
    *error = std::strerror(errno);
    return -1;
  }
}

void CloseJudgeFile(JudgeFile& file) {
  if (file.owned && file.native >= 0) close(static_cast<int>(file.native));
  file = JudgeFile();
}

std::string MakeRunDirectory(const std::string& base, std::string* error) {
  if (g_confined) {
    *error = "a confined run makes no directory";
    return "";
  }
  std::string pattern = base + "/checkjudge.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    *error = SystemError("cannot make a run directory in " + base);
    return "";
  }
  return pattern;  // mkdtemp makes it with mode 0700
}

std::vector<Workdir> DefaultWorkdirs() {
  std::vector<Workdir> places;
  const char* tmpdir = getenv("TMPDIR");
  if (tmpdir != nullptr && *tmpdir != '\0') places.push_back({tmpdir, "TMPDIR"});
  places.push_back({"/tmp", "/tmp"});
  places.push_back({".", "the current directory"});
  return places;
}

bool RemoveRunDirectory(const std::string& directory, const std::vector<std::string>& names) {
  // By the names first: that needs no descriptor, so it works at the open
  // files limit too; the walk, which opens the directory, only for what
  // else is in it.
  for (const std::string& name : names) unlink((directory + "/" + name).c_str());
  if (rmdir(directory.c_str()) == 0 || errno == ENOENT) return true;
  std::error_code error;
  std::filesystem::remove_all(directory, error);  // never follows a link
  return !error;
}

void Confine() { g_confined = true; }

bool SeveralProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 1;
#endif
  return sysconf(_SC_NPROCESSORS_ONLN) > 1;
}

void CatchStopSignals(double timeout_seconds) {
  if (g_confined) return;  // no handler and no timer may be had
  // No SA_RESTART: a stop breaks off the call that waits.
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnStop;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  action.sa_handler = OnTimer;
  sigaction(SIGALRM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);

  struct sigevent event = {};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  g_have_timer = timer_create(CLOCK_MONOTONIC, &event, &g_timer) == 0;
  if (g_have_timer && timeout_seconds > 0) {
    struct itimerspec limit = {};
    double whole = static_cast<double>(static_cast<time_t>(timeout_seconds));
    limit.it_value.tv_sec = static_cast<time_t>(timeout_seconds);
    limit.it_value.tv_nsec = static_cast<long>((timeout_seconds - whole) * 1e9);
    if (limit.it_value.tv_sec == 0 && limit.it_value.tv_nsec == 0) limit.it_value.tv_nsec = 1;
    limit.it_interval.tv_nsec = kKickNanoseconds;
    timer_settime(g_timer, 0, &limit, nullptr);
  }
}

chkio::InterruptFlagValue* StopFlag() { return &g_stop_flag; }

int StopSignal() { return g_stop_signal; }

bool TimedOut() { return g_timed_out != 0; }

std::string EnvironmentValue(const char* name) {
  const char* value = getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace checkjudge
