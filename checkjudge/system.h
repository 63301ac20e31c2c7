// checkjudge's way to the operating system: its private run directory, the
// staged copies of the judge's files, the checker's process, and cleanup on
// the judge's signals. The only code of checkjudge that includes system
// headers.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace checkjudge {

/// The characters that end a directory's name in a path: "/", and on
/// Windows also "\".
extern const char kPathSeparators[];

/// Writes a UTF-8 message to `stream` (stdout or stderr) at once; on a
/// Windows console as wide characters, so it shows right whatever the
/// console's code page.
void WriteMessage(FILE* stream, const std::string& text);

/// Makes a new directory only this user can enter (mode 0700) in `base`;
/// empty on failure, with `error` set.
std::string MakeRunDirectory(const std::string& base, std::string* error);

/// Where run directories go when no --workdir is given: TMPDIR, then /tmp.
std::string DefaultWorkdir();

/// Copies the file `from` (standard input when empty) to the new file `to`,
/// making every LF that no CR precedes CR LF unless `raw`. Streams in
/// blocks. False, with `error` set, when `from` cannot be read or `to`
/// cannot be written; `missing` tells that `from` could not be opened.
bool StageFile(const std::string& from, const std::string& to, bool raw,
               bool* missing, std::string* error);

/// How a checker's run ended.
struct RunResult {
  bool exited = false;   // ended by itself with exit_code
  int exit_code = -1;
  int signal = 0;        // the signal that ended it
  bool timed_out = false;
  std::string error;     // it could not be started
};

/// Runs `program` with `arguments` in `directory`, standard input empty and
/// standard output to `output_file`; kills it and all it started after
/// `timeout_seconds` (0: no limit) or when checkjudge is told to stop.
RunResult RunProgram(const std::string& program,
                     const std::vector<std::string>& arguments,
                     const std::string& directory, const std::string& output_file,
                     double timeout_seconds);

/// The path of a checker: a name with a slash as it is; otherwise the file
/// of that name beside checkjudge's own program, then on PATH.
std::string FindProgram(const std::string& name);

/// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

/// Writes `content` as the file `path`; false on failure.
bool WriteWholeFile(const std::string& path, const std::string& content);

/// Removes the run directory and everything in it.
void RemoveRunDirectory(const std::string& directory);

/// Routes SIGTERM, SIGINT and SIGHUP to a flag, so a run that is stopped
/// still kills its checker and removes its directory.
void CatchStopSignals();

/// The stop signal that has arrived, or 0.
int StopSignal();

}  // namespace checkjudge
