// Runs a program under the system-call rule that QDUOJ's judge puts on a
// special judge written in C or C++, so that tests can see that a program
// keeps to it: qduoj_sandbox PROGRAM [ARGUMENTS...]. Any call outside the
// rule kills the program (SIGSYS), as the judge's sandbox does; the exit
// code is otherwise the program's. 126 when the rule cannot be installed.
#include <fcntl.h>
#include <seccomp.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The calls the rule lets through with any arguments: reading and writing
// open files, mapping memory, the clock, the C library's start and end.
// Everything else ends the program, among them fcntl, ioctl, getpid,
// rt_sigaction and rt_sigprocmask, clone and clone3, poll, mkdir, unlink,
// rename, the timers, pwrite64 and ftruncate.
constexpr const char* kAlwaysAllowed[] = {
    "access",     "arch_prctl", "brk",       "clock_gettime", "close",
    "exit_group", "faccessat",  "fstat",     "futex",         "getrandom",
    "lseek",      "mmap",       "mprotect",  "munmap",        "newfstatat",
    "pread64",    "prlimit64",  "read",      "readlink",      "readv",
    "rseq",       "set_robust_list",         "set_tid_address",
    "write",      "writev",
};

// Opening a file is let through only for reading: its flags (the second
// argument of open, the third of openat) hold neither O_WRONLY nor O_RDWR.
// execve is let through only for the program this launcher starts.
bool InstallRule(const char* program) {
  scmp_filter_ctx rule = seccomp_init(SCMP_ACT_KILL);
  if (rule == nullptr) return false;
  bool made = true;
  for (const char* name : kAlwaysAllowed) {
    int number = seccomp_syscall_resolve_name(name);
    made = made && number != __NR_SCMP_ERROR &&
           seccomp_rule_add(rule, SCMP_ACT_ALLOW, number, 0) == 0;
  }
  // Each condition as argument, comparison, mask (or value) and value.
  const scmp_datum_t writing = O_WRONLY | O_RDWR;
  const scmp_arg_cmp open_reads = {1, SCMP_CMP_MASKED_EQ, writing, 0};
  const scmp_arg_cmp openat_reads = {2, SCMP_CMP_MASKED_EQ, writing, 0};
  const scmp_arg_cmp this_program = {0, SCMP_CMP_EQ, reinterpret_cast<scmp_datum_t>(program), 0};
  made = made &&
         seccomp_rule_add(rule, SCMP_ACT_ALLOW, SCMP_SYS(open), 1, open_reads) == 0 &&
         seccomp_rule_add(rule, SCMP_ACT_ALLOW, SCMP_SYS(openat), 1, openat_reads) == 0 &&
         seccomp_rule_add(rule, SCMP_ACT_ALLOW, SCMP_SYS(execve), 1, this_program) == 0 &&
         seccomp_load(rule) == 0;
  seccomp_release(rule);
  return made;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: qduoj_sandbox PROGRAM [ARGUMENTS...]\n", stderr);
    return 126;
  }
  if (!InstallRule(argv[1])) {
    std::fputs("qduoj_sandbox: the rule cannot be installed\n", stderr);
    return 126;
  }
  execv(argv[1], argv + 1);
  return 127;  // not reached: a failed execve would be no call of the rule's
}
