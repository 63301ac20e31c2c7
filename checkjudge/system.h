// checkjudge's way to the operating system: the judge's files, read as
// streams that a stop request interrupts; the private run directory; the
// stop requests (signals, console events, the --timeout timer); and its own
// messages. The only code of checkjudge that includes system headers. One
// of the tree's two seams: what the checkers themselves ask of the system
// (their files, threads, the clock, their end) goes through the other one,
// chkio/platform.h, which checkjudge serves with its JudgePlatform.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "chkio/platform.h"

namespace checkjudge {

/// The characters that end a directory's name in a path: "/", and on
/// Windows also "\".
extern const char kPathSeparators[];

/// Writes a UTF-8 message to `stream` (stdout or stderr) at once; on a
/// Windows console as wide characters, so it shows right whatever the
/// console's code page. False when the bytes did not all go.
bool WriteMessage(FILE* stream, const std::string& text);

/// The program's arguments after its name, as UTF-8: on Windows from the
/// wide command line, so that any path comes through whole.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

/// Puts the null device on each standard stream the judge left closed, so
/// that no file opened later takes its number and is read or written as
/// that stream; a closed standard input is remembered and refused as the
/// contestant's output, and a closed standard output fails every message
/// written there (a score that no one reads is not delivered).
void GuardStandardStreams();

/// Whether the heap gives memory at the program's start. Where an
/// address-space limit leaves it none, the C++ library had none for its
/// reserve of exceptions either, so not even std::bad_alloc could be thrown
/// (std::terminate instead): the program must answer before it allocates.
/// It asks for `bytes`; by default a little more than that reserve.
inline constexpr size_t kHeapProbeSize = 96 * 1024;
bool HeapAtHand(size_t bytes = kHeapProbeSize);

/// Lets the heap grow by no more than a request needs (the C library
/// otherwise asks for 128 KiB more at a time), so that the last pages an
/// address-space limit leaves still serve small allocations.
void LeanHeap();

/// A judge's file open for reading: a regular file or a pipe.
struct JudgeFile {
  intptr_t native = -1;  // the descriptor, or the Windows handle
  bool owned = false;    // opened here (standard input is not)
  bool pipe = false;     // reads may wait for a writer
};

/// How an open of a judge's file ended.
enum class OpenEnd {
  kOpened,
  kMissing,  // no file under the name: the contestant wrote none
  kRefused,  // anything else (no right, a directory, a device, a bad name)
  kStopped,  // a stop request arrived while the open waited (a FIFO)
};

/// Opens the judge's file `path` (standard input when empty) for reading.
/// A regular file, a FIFO or a pipe is taken; a directory, a device or
/// anything else is refused. Waiting for a FIFO's writer ends at a stop
/// request. `error` tells what went wrong.
OpenEnd OpenJudgeFile(const std::string& path, JudgeFile* file, std::string* error);

/// Reads up to `size` bytes: the count, 0 at the end, -1 on failure (with
/// `error` set), -2 when a stop request arrived while it waited.
long ReadJudgeFile(JudgeFile& file, char* buffer, size_t size, std::string* error);

/// Releases the file when it was opened here.
void CloseJudgeFile(JudgeFile& file);

/// Makes a new directory only this user can enter (mode 0700) in `base`;
/// empty on failure, with `error` set.
std::string MakeRunDirectory(const std::string& base, std::string* error);

/// A place where run directories may go, and how a message names it.
struct Workdir {
  std::string path;
  std::string what;  // "TMPDIR", "/tmp", "the current directory"
};

/// Where run directories go when no --workdir is given, in the order they
/// are tried: TMPDIR (on Windows the system's temporary folder), /tmp,
/// then the current directory.
std::vector<Workdir> DefaultWorkdirs();

/// Removes the run directory and everything in it, never following a link:
/// the files `names` first by their names, then the directory, which is
/// walked only when something else is left in it. False when it is still
/// there (on Windows, while a file in it is open).
bool RemoveRunDirectory(const std::string& directory, const std::vector<std::string>& names);

/// Routes SIGTERM, SIGINT and SIGHUP (Ctrl-C, Ctrl-Break and closing the
/// console on Windows) to the stop flag, and sets it after
/// `timeout_seconds` (0: never). Once the flag is set, a read or an open
/// that waits is broken off. A closed pipe and a file-size limit no longer
/// end the process: the write fails with its code instead.
void CatchStopSignals(double timeout_seconds);

/// Confines the rest of the run to what a judge's sandbox that kills on
/// any other call allows (QDUOJ's): CatchStopSignals then installs no
/// handler and sets no timer, a device on standard input is refused
/// without asking whether it is a terminal, a pipe that would wait fails
/// its read instead of being polled, and no run directory is made. A stop
/// request and a time limit then have no effect of checkjudge's own.
void Confine();

/// Whether this process may run on more than one processor, so that a
/// thread beside it runs at the same time; a judge that pins its checker
/// to one core leaves it one, and a thread there would only take turns.
bool SeveralProcessors();

/// The flag that turns non-zero at the first stop request or the timeout.
chkio::InterruptFlagValue* StopFlag();

/// The stop signal that has arrived (as its POSIX number), or 0.
int StopSignal();

/// Whether the --timeout timer ran out.
bool TimedOut();

/// The value of the environment variable `name`; empty when unset.
std::string EnvironmentValue(const char* name);

}  // namespace checkjudge
