// The real platform over POSIX.
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "chkio/platform.h"
#include "chkio/real_platform.h"

namespace chkio {
namespace {

// How operating-system errors become the checkers' failure codes. Device
// errors are 150 plus the number of the matching classic critical error
// (0 write-protected, 2 drive not ready, 12 general failure); an error that
// is not listed keeps its own number.
constexpr ErrorMapping kErrorTable[] = {
    {ENOENT, 2},        // file not found
    {ENOTDIR, 3},       // path not found
    {ENAMETOOLONG, 3},  //
    {EMFILE, 4},        // too many open files
    {ENFILE, 4},        //
    {EACCES, 5},        // access denied
    {EPERM, 5},         //
    {EISDIR, 5},        //
    {ELOOP, 5},         // a symbolic link where none may be
    {ETXTBSY, 5},       //
    {ENOSPC, 101},      // the destination is full
    {EFBIG, 101},       //
    {EDQUOT, 101},      //
    {EROFS, 150},       // write-protected
    {ENXIO, 152},       // drive not ready
    {ENODEV, 152},      //
    {ENOMEDIUM, 152},   //
    {EIO, 162},         // general failure
};
// EAGAIN, a read or write that would have to wait, keeps its own number.

void OnInterrupt(int) { RealInterruptFlag = 1; }

FailureCode LastError() { return MapError(errno); }

// A missing file is "file not found" (2) only when its directory exists;
// otherwise the path is not found (3).
FailureCode NotFound(const char* name) {
  const char* slash = strrchr(name, '/');
  if (slash == nullptr || slash == name) return 2;
  std::string directory(name, static_cast<size_t>(slash - name));
  struct stat info;
  if (stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return 2;
  return 3;
}

// The failure of an open or create of `name` that set errno.
FailureCode OpenError(const char* name) { return errno == ENOENT ? NotFound(name) : LastError(); }

class PosixPlatform final : public Platform {
 public:
  FailureCode OpenRead(const char* name, Handle* handle) override {
    // Refuse non-regular files before opening them: opening a device or a
    // FIFO can block or have effects of its own.
    struct stat info;
    if (stat(name, &info) != 0) return OpenError(name);
    if (!S_ISREG(info.st_mode)) return 5;
    int fd = open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return OpenError(name);
    return TakeRegular(fd, /*single_link=*/false, handle);
  }

  FailureCode Create(const char* name, bool read_write, Handle* handle) override {
    // A program that ran before the checker may have planted a link or a
    // FIFO under the name: never follow, never block, never truncate
    // anything but a regular file.
    struct stat info;
    if (lstat(name, &info) == 0 && !IsSingleRegular(info)) return 5;
    int flags =
        (read_write ? O_RDWR : O_WRONLY) | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    int fd = open(name, flags, 0666);
    if (fd < 0) return errno == ENOENT ? 3 : LastError();
    FailureCode code = TakeRegular(fd, /*single_link=*/true, handle);
    if (code != 0) return code;
    // A file that is empty already is left alone: ext4 writes out all the
    // data of a file truncated to nothing when it is closed, which would
    // cost a large report a long wait at its end for nothing.
    struct stat opened;
    if (fstat(fd, &opened) == 0 && opened.st_size == 0) return 0;
    if (ftruncate(fd, 0) != 0) {
      code = LastError();
      close(fd);
      return code;
    }
    return 0;
  }

  FailureCode CreateTemporary(const char* prefix, Handle* handle,
                              char (&name)[kNameSize]) override {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t seed = static_cast<uint64_t>(now.tv_nsec) ^ static_cast<uint64_t>(now.tv_sec) << 20 ^
                    static_cast<uint64_t>(getpid()) << 40;
    for (int attempt = 0; attempt < 100; ++attempt) {
      // A new name for each attempt: another program may hold the last one.
      char suffix[8] = ".";
      for (int i = 1; i <= 6; ++i) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        suffix[i] = kLetters[(seed >> 33) % (sizeof kLetters - 1)];
      }
      if (std::strlen(prefix) + 8 > kNameSize) return 3;
      std::strcpy(name, prefix);
      std::strcat(name, suffix);
      int fd = open(
          name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
      if (fd >= 0) return TakeRegular(fd, /*single_link=*/true, handle);
      if (errno != EEXIST) return errno == ENOENT ? 3 : LastError();
    }
    return 5;
  }

  FailureCode Replace(const char* from, const char* to) override {
    struct stat info;
    if (lstat(to, &info) == 0) {
      if (!IsSingleRegular(info)) return 5;
      if (faccessat(AT_FDCWD, to, W_OK, AT_EACCESS) != 0) return LastError();
      // Removed first: renaming over an existing file makes some file
      // systems (ext4) write the new file's data out at once, which would
      // cost a large work file a long wait for nothing.
      if (unlink(to) != 0 && errno != ENOENT) return LastError();
    }
    if (rename(from, to) != 0) return LastError();
    return 0;
  }

  FailureCode Remove(const char* name) override {
    if (unlink(name) != 0) return LastError();
    return 0;
  }

  FailureCode Read(Handle handle, void* buffer, size_t size, size_t* got) override {
    *got = 0;
    for (;;) {
      ssize_t n = read(handle, buffer, size);
      if (n >= 0) {
        *got = static_cast<size_t>(n);
        return 0;
      }
      if (errno != EINTR || RealInterruptFlag) return LastError();
    }
  }

  FailureCode ReadAt(Handle handle, int64_t offset, void* buffer, size_t size,
                     size_t* got) override {
    *got = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (*got < size) {
      ssize_t n = pread(handle, bytes + *got, size - *got,
                        static_cast<off_t>(offset) + static_cast<off_t>(*got));
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR && !RealInterruptFlag) continue;
        return LastError();
      }
      *got += static_cast<size_t>(n);
    }
    return 0;
  }

  FailureCode Write(Handle handle, const void* buffer, size_t size, size_t* put) override {
    *put = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (*put < size) {
      ssize_t n = write(handle, bytes + *put, size - *put);
      if (n > 0) {
        *put += static_cast<size_t>(n);
        continue;
      }
      if (n == 0) return 0;  // taken short without a refusal: the caller decides
      if (errno == EINTR && !RealInterruptFlag) continue;
      return LastError();  // refused, a full disk (101) included
    }
    return 0;
  }

  FailureCode Close(Handle handle) override {
    if (close(handle) != 0 && errno != EINTR) return LastError();
    return 0;
  }

  FailureCode WriteAt(Handle handle, int64_t offset, const void* buffer, size_t size,
                      size_t* put) override {
    *put = 0;
    const auto* bytes = static_cast<const char*>(buffer);
    while (*put < size) {
      ssize_t n = pwrite(handle, bytes + *put, size - *put,
                         static_cast<off_t>(offset) + static_cast<off_t>(*put));
      if (n > 0) {
        *put += static_cast<size_t>(n);
        continue;
      }
      if (n == 0) return 0;  // as Write
      if (errno == EINTR && !RealInterruptFlag) continue;
      return LastError();
    }
    return 0;
  }

  Handle OpenScratch(const char* directory) override {
#ifdef O_TMPFILE
    // Never a name, so that not even a killed run leaves one behind.
    return open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#else
    (void)directory;
    return -1;
#endif
  }

  bool StartThread(void (*body)(void*), void* context, Thread* thread) override {
    // Made with every signal blocked, which the new thread inherits.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    std::thread* made = nullptr;
    try {
      made = new std::thread(body, context);
    } catch (const std::exception&) {
      // The system gave no thread (std::system_error), or no memory for
      // its handle (std::bad_alloc).
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    *thread = made;
    return made != nullptr;
  }

  void JoinThread(Thread thread) override {
    auto* made = static_cast<std::thread*>(thread);
    made->join();
    delete made;
  }

  bool IsCharDevice(Handle handle) override {
    struct stat info;
    return fstat(handle, &info) == 0 && S_ISCHR(info.st_mode);
  }

  ClockTime TimeOfDay() override {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    ClockTime time;
    time.hours = local.tm_hour;
    time.minutes = local.tm_min;
    time.seconds = local.tm_sec > 59 ? 59 : local.tm_sec;  // leap second
    time.hundredths = static_cast<int>(now.tv_nsec / 10000000);
    return time;
  }

  InterruptFlagValue* InterruptFlag() override { return &RealInterruptFlag; }

  void Exit(int exit_code) override { _exit(exit_code); }

 private:
  // A regular file that no other name shares.
  static bool IsSingleRegular(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_nlink <= 1;
  }

  // Keeps `fd` only when it is a regular file (with no other name, when
  // `single_link` is set). The descriptor stays non-blocking: a file that
  // calls itself regular but whose read would wait (a kernel interface
  // reached through a link) then fails its read instead of hanging.
  static FailureCode TakeRegular(int fd, bool single_link, Handle* handle) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        (single_link && !IsSingleRegular(info))) {
      close(fd);
      return 5;
    }
    *handle = fd;
    return 0;
  }
};

}  // namespace

FailureCode MapError(int error_number) { return MapWithTable(kErrorTable, error_number); }

Platform& RealPlatform() {
  static Platform* const platform = new PosixPlatform;
  return *platform;
}

void InstallSignalHandlers() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // a second request ends the process at once
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace chkio
