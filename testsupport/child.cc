/*
 * Runs code in a forked child and returns how it ended and what it wrote. RunChild runs a function
 * and RunProgram a program, but both go the same way: OpenSink opens the output in the parent,
 * PrepareChild redirects the streams and sets directory, environment and limits in the child, and
 * Wait polls until the child ends and collects the result. Exit codes 120 to 123 are given here,
 * in this order: a directory that cannot be entered, a body that returned, a program that could
 * not be started, an input file that could not be opened.
 */
#include "testsupport/child.h"

#include <cstdlib>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "chkio/failure.h"
#include "chkio/report_writer.h"
#include "testsupport/files.h"

namespace testsupport {
namespace {

double Now() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// Where the child's standard output goes, set up before the fork.
struct OutputSink {
  int child_fd = -1;
  int error_fd = -1;  // the child's standard error, a temporary file
  std::string error_path;
  int parent_fd = -1;  // the pseudo-terminal's master, read by the parent
  std::string path;
  bool temporary = false;
};

OutputSink OpenSink(const ChildOptions& options) {
  OutputSink sink;
  char error_pattern[] = "/tmp/checkers-errors.XXXXXX";
  sink.error_fd = mkstemp(error_pattern);
  sink.error_path = error_pattern;
  if (options.output_to_terminal) {
    sink.parent_fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (sink.parent_fd < 0 || grantpt(sink.parent_fd) != 0 ||
        unlockpt(sink.parent_fd) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    sink.child_fd = open(ptsname(sink.parent_fd), O_RDWR | O_NOCTTY);
    // Raw output: the bytes arrive as written, without CR added before LF.
    struct termios modes;
    if (tcgetattr(sink.child_fd, &modes) == 0) {
      modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
      tcsetattr(sink.child_fd, TCSANOW, &modes);
    }
    return sink;
  }
  if (!options.output_file.empty()) {
    sink.path = options.output_file;
  } else {
    char pattern[] = "/tmp/checkers-output.XXXXXX";
    // mkstemp serves only to claim an unused name; the file is opened again below in the same way
    // as one from the options.
    int fd = mkstemp(pattern);
    close(fd);
    sink.path = pattern;
    sink.temporary = true;
  }
  // This happens before the child changes directory, so a relative output_file counts from the
  // parent's directory, while a relative input_file counts from options.directory.
  sink.child_fd = open(sink.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  return sink;
}

std::string DrainTerminal(int fd) {
  std::string output;
  int flags = fcntl(fd, F_GETFL);
  // Without blocking, read fails once nothing is waiting, and Wait can go back to its timers.
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
  }
  return output;
}

void PrepareChild(const ChildOptions& options, const OutputSink& sink) {
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
    _exit(120);
  }
  dup2(sink.child_fd, STDOUT_FILENO);
  if (sink.error_fd >= 0) dup2(sink.error_fd, STDERR_FILENO);
  if (!options.input_file.empty()) {
    int in = open(options.input_file.c_str(), O_RDONLY);
    if (in < 0) _exit(123);
    dup2(in, STDIN_FILENO);
  }
  if (options.close_input) close(STDIN_FILENO);
  for (const std::string& setting : options.environment) {
    size_t equals = setting.find('=');
    if (equals == std::string::npos) {
      unsetenv(setting.c_str());
    } else {
      // The first '=' splits the setting: "A=b=c" gives A the value "b=c", and "A=" gives it an
      // empty value, which is not the same as unset.
      setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
  }
  if (options.file_size_limit_bytes >= 0) {
    // With the signal ignored, a write past the limit fails with an error the program can handle
    // instead of killing it; the setting survives exec.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit;
    limit.rlim_cur = static_cast<rlim_t>(options.file_size_limit_bytes);
    limit.rlim_max = static_cast<rlim_t>(options.file_size_limit_bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.address_space_limit_bytes >= 0) {
    struct rlimit limit;
    limit.rlim_cur = static_cast<rlim_t>(options.address_space_limit_bytes);
    limit.rlim_max = static_cast<rlim_t>(options.address_space_limit_bytes);
    setrlimit(RLIMIT_AS, &limit);
  }
  if (options.open_files_limit >= 0) {
    // The program then starts with its standard streams alone, so that
    // the limit counts its own files only.
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    struct rlimit limit;
    // The limit bounds descriptor numbers, so with 0 to 2 taken, a limit of 5 leaves room for two
    // files.
    limit.rlim_cur = static_cast<rlim_t>(options.open_files_limit);
    limit.rlim_max = static_cast<rlim_t>(options.open_files_limit);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  if (options.stack_limit_bytes >= 0) {
    struct rlimit limit;
    limit.rlim_cur = static_cast<rlim_t>(options.stack_limit_bytes);
    limit.rlim_max = static_cast<rlim_t>(options.stack_limit_bytes);
    setrlimit(RLIMIT_STACK, &limit);
  }
}

ChildResult Wait(pid_t pid, const ChildOptions& options, OutputSink& sink) {
  close(sink.child_fd);
  if (sink.error_fd >= 0) close(sink.error_fd);
  ChildResult result;
  double start = Now();
  bool interrupted = false;
  std::string terminal_output;
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    double elapsed = Now() - start;
    bool ready = options.interrupt_once_exists.empty() ||
                 access(options.interrupt_once_exists.c_str(), F_OK) == 0;
    if (!interrupted && options.interrupt_after_seconds >= 0 &&
        elapsed >= options.interrupt_after_seconds && ready) {
      kill(pid, options.interrupt_signal);
      interrupted = true;
    }
    if (elapsed > options.timeout_seconds) {
      // The loop goes on after the kill until waitpid has collected the child, so its status is
      // still read and no zombie is left.
      kill(pid, SIGKILL);
      result.timed_out = true;
    }
    // A terminal holds only a limited amount of unread output; without this a child that writes
    // much would block and run into the timeout.
    if (sink.parent_fd >= 0) terminal_output += DrainTerminal(sink.parent_fd);
    usleep(2000);
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (!sink.error_path.empty()) {
    result.error_output = ReadFile(sink.error_path);
    unlink(sink.error_path.c_str());
  }
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (sink.parent_fd >= 0) {
    result.output = terminal_output + DrainTerminal(sink.parent_fd);
    close(sink.parent_fd);
  } else if (struct stat info; stat(sink.path.c_str(), &info) == 0 &&
                                 S_ISREG(info.st_mode)) {
    // Only regular files are read back: a device such as /dev/full would supply bytes without end.
    result.output = ReadFile(sink.path);
    if (sink.temporary) unlink(sink.path.c_str());
  }
  return result;
}

}  // namespace

ChildResult RunChild(const std::function<void()>& body,
                     const ChildOptions& options) {
  OutputSink sink = OpenSink(options);
  // Text still in stdio buffers would be copied by the fork and could come out twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    PrepareChild(options, sink);
    // The child starts with a copy of the test process's memory, so a failure or report left there
    // by earlier code is cleared before the body runs.
    chkio::PendingFailure = 0;
    chkio::ResetReport();
    body();
    _exit(121);  // the body should have ended the process
  }
  return Wait(pid, options, sink);
}

bool TestingWindowsPrograms() {
  const char* directory = std::getenv("CHECKERS_PROGRAMS");
  return directory != nullptr && *directory != '\0';
}

std::string ProgramUnderTest(const std::string& native_path) {
  if (!TestingWindowsPrograms()) return native_path;
  // With CHECKERS_PROGRAMS=/win, "/build/segcheck" becomes "/win/segcheck.exe".
  return std::string(std::getenv("CHECKERS_PROGRAMS")) + "/" +
         native_path.substr(native_path.rfind('/') + 1) + ".exe";
}

bool TestingJudgePrograms() {
  const char* flag = std::getenv("CHECKERS_JUDGE_PROGRAMS");
  return flag != nullptr && *flag != '\0';
}

ChildResult RunCheckjudge(const std::string& checkjudge_path,
                          std::vector<std::string> arguments,
                          const ChildOptions& options) {
  std::string path = checkjudge_path;
  if (TestingJudgePrograms() && arguments.size() >= 2) {
    // For "/b/checkjudge", the arguments {"ejudge", "segcheck", "in.txt"} become
    // "/b/segcheck-ejudge" with {"in.txt"}. Fewer than two arguments cannot name such a program,
    // and then checkjudge itself runs.
    path = checkjudge_path.substr(0, checkjudge_path.rfind('/') + 1) + arguments[1] + "-" +
           arguments[0];
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  return RunProgram(ProgramUnderTest(path), arguments, options);
}

ChildResult RunProgram(const std::string& path,
                       const std::vector<std::string>& arguments,
                       const ChildOptions& options) {
  OutputSink sink = OpenSink(options);
  std::vector<char*> argv;
  // A program of another system starts through its runner (wine).
  const char* runner = std::getenv("CHECKERS_RUNNER");
  bool through_runner = runner != nullptr && *runner != '\0' && path.size() > 4 &&
                        path.compare(path.size() - 4, 4, ".exe") == 0;
  if (through_runner) argv.push_back(const_cast<char*>(runner));
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    PrepareChild(options, sink);
    if (through_runner) {
      // The runner is looked up in PATH as the child has it after options.environment; execv below
      // takes the path as it is.
      execvp(runner, argv.data());
    } else {
      execv(path.c_str(), argv.data());
    }
    _exit(122);
  }
  return Wait(pid, options, sink);
}

}  // namespace testsupport
