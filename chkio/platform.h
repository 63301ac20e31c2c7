// The operating-system layer of the checkers: files, standard output, the
// clock, the interrupt request and process end. It is the only code of the
// checkers that includes system headers, and the seam where tests put a
// platform of their own to inject faults (a full disk, a refused read, a
// device error). The tree's one other seam is checkjudge's own way to the
// system (checkjudge/system.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace chkio {

/// A failure code as the checkers report it; 0 means success.
using FailureCode = uint16_t;

/// An open file of the platform layer.
using Handle = int;

/// Room for a file name of the checkers, its terminating NUL included: a
/// path, where a platform keeps a checker's files in a directory of its own.
inline constexpr size_t kNameSize = 4096;

/// The handle of the process's standard output.
inline constexpr Handle kStandardOutput = 1;

/// The interrupt flag's type. A signal handler (a console handler on
/// Windows, another thread there) sets it and every thread may read it: it
/// must be lock-free for both.
using InterruptFlagValue = std::atomic<int>;
static_assert(InterruptFlagValue::is_always_lock_free, "the interrupt flag must be lock-free");

/// Time of day as the clock gives it.
struct ClockTime {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

/// What the checkers need of the operating system. Every operation returns a
/// failure code already mapped to the checkers' codes (see MapError).
class Platform {
 public:
  virtual ~Platform() = default;

  /// Opens an existing regular file for reading only. Anything else under the
  /// name (a directory, a FIFO, a device) fails with 5. Neither the open nor
  /// a read ever blocks: a read that would wait fails with the platform's
  /// code instead.
  virtual FailureCode OpenRead(const char* name, Handle* handle) = 0;

  /// Creates a regular file or empties an existing one, for writing, or for
  /// reading and writing when `read_write` is set. A symbolic link, any
  /// non-regular file, or a file with more than one link under the name
  /// fails with 5 and is left untouched: emptying it would empty another
  /// name's file too.
  virtual FailureCode Create(const char* name, bool read_write, Handle* handle) = 0;

  /// Creates a new regular file for reading and writing under a name no
  /// file has yet: `prefix`, a dot and six random characters, written to
  /// `name`. It never follows, opens or replaces anything already there.
  virtual FailureCode CreateTemporary(const char* prefix, Handle* handle,
                                      char (&name)[kNameSize]) = 0;

  /// Gives the file `from` the name `to` in its place. Under `to` the same
  /// rule as for a create holds: a symbolic link, a non-regular file, a file
  /// with more than one link or one this process may not write fails with 5
  /// and is left as it is.
  virtual FailureCode Replace(const char* from, const char* to) = 0;

  /// Removes the file `name`.
  virtual FailureCode Remove(const char* name) = 0;

  /// Reads up to `size` bytes at the current place; `*got` is 0 at the end.
  virtual FailureCode Read(Handle handle, void* buffer, size_t size, size_t* got) = 0;

  /// Reads up to `size` bytes at byte `offset`, leaving the current place.
  virtual FailureCode ReadAt(Handle handle, int64_t offset, void* buffer, size_t size,
                             size_t* got) = 0;

  /// Writes `size` bytes. A destination that stops taking bytes without
  /// refusing them (a write that returns 0) gives success with `*put` <
  /// `size`; a refused write fails with its code, even after some bytes went.
  virtual FailureCode Write(Handle handle, const void* buffer, size_t size, size_t* put) = 0;

  /// Releases the file.
  virtual FailureCode Close(Handle handle) = 0;

  /// Whether the handle is a character device (a terminal, the null device).
  virtual bool IsCharDevice(Handle handle) = 0;

  /// Writes `size` bytes at byte `offset`, leaving the current place; a
  /// refused write fails with its code, even after some bytes went, and
  /// `*put` tells how many did.
  virtual FailureCode WriteAt(Handle handle, int64_t offset, const void* buffer, size_t size,
                              size_t* put) = 0;

  /// A file with no name in `directory`, for data the program writes and
  /// reads back on its own (ReadAt, WriteAt, Close), or -1 where there is
  /// none. Nothing of it is left once it is closed or the program ends,
  /// however it ends. Its operations may run on any thread.
  virtual Handle OpenScratch(const char* /*directory*/) { return -1; }

  /// A thread started by StartThread.
  using Thread = void*;

  /// Runs `body(context)` on a thread of its own, which takes no signal,
  /// so that an interrupt or a judge's stop reaches the thread that reads.
  /// False, with nothing started, where the platform gives no thread (a
  /// build without them, a sandbox that refuses one). While threads run,
  /// the file operations may be called from any of them, each file's from
  /// one thread at a time.
  virtual bool StartThread(void (* /*body*/)(void* context), void* /*context*/,
                           Thread* /*thread*/) {
    return false;
  }

  /// Waits for a thread of StartThread to end, and releases it.
  virtual void JoinThread(Thread /*thread*/) {}

  /// The local time of day.
  virtual ClockTime TimeOfDay() = 0;

  /// The flag that turns non-zero when an interrupt request (Ctrl-C)
  /// arrives. It is read after every statement, so it is read in place
  /// rather than asked for.
  virtual InterruptFlagValue* InterruptFlag() = 0;

  /// Ends the process with `exit_code` (0 to 255).
  [[noreturn]] virtual void Exit(int exit_code) = 0;
};

/// The platform in use: the real one unless a test has put its own.
Platform& CurrentPlatform();

/// Puts `platform` in use (nullptr restores the real one); returns the one
/// that was in use before.
Platform* SetPlatform(Platform* platform);

/// The real platform of the system the program is built for, POSIX or
/// Win32 (platform_posix.cc, platform_win32.cc). Never destroyed: a reader
/// in static storage may still close its file through it while the
/// program's statics are destroyed.
Platform& RealPlatform();

/// The real platform's interrupt flag, which its handlers set.
extern InterruptFlagValue RealInterruptFlag;

/// Maps an operating-system error number to a failure code.
FailureCode MapError(int error_number);

/// Ignores the signals that would kill a checker in the middle of a report
/// (a closed pipe, a file-size limit) and routes the interrupt request
/// (SIGINT) to the real platform's interrupt flag.
void InstallSignalHandlers();

/// The interrupt flag of the platform in use; SetPlatform keeps it current.
extern InterruptFlagValue* CurrentInterruptFlag;

/// Whether the platform in use has seen an interrupt request.
inline bool InterruptRequested() {
  return CurrentInterruptFlag->load(std::memory_order_relaxed) != 0;
}

/// Writes all `size` bytes at `data` to `handle` through `platform`: a
/// write that takes fewer fails with 101, a full disk. There, when
/// `make_room` is given and makes room (true), the rest is written once
/// more. The one full-disk retry of the checkers.
FailureCode WriteMakingRoom(Platform& platform, Handle handle, const char* data, size_t size,
                            bool (*make_room)());

/// Writes bytes straight to standard output, bypassing the report; used
/// for the runtime-error message. Failures are ignored.
void WriteStandardOutputDirect(const char* text, size_t size);

/// Ends the process at once with the low 8 bits of `exit_code`.
[[noreturn]] void ExitProcess(int exit_code);

}  // namespace chkio
