// The platform a checker runs on inside checkjudge: it wraps the real one
// and gives the checker's fixed names their places in a judge's run.
// "input.txt" reads the task input and "output.txt" the contestant's output,
// as they are read (LF becomes CR LF unless raw); the report ("res.txt", or
// standard output for segcheck) goes to the message; the work file lives in
// a private run directory, nameless where the system allows, and moves to
// the next place when its place has no room for it (or in memory, in a
// confined run, with no directory, no thread and no file written); the interrupt
// flag is checkjudge's stop request; and the checker's end returns to
// checkjudge as CheckerEnded.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "checkjudge/message.h"
#include "checkjudge/system.h"
#include "chkio/platform.h"

namespace checkjudge {

/// Thrown where the checker would end the process.
struct CheckerEnded {
  int exit_code;
};

/// What one run works with.
struct RunFiles {
  JudgeFile input;                         // the task input, open
  JudgeFile output;                        // the contestant's output, open
  bool raw = false;                        // no line-end conversion
  bool report_on_standard_output = false;  // segcheck's report
  std::vector<Workdir> workdirs;           // where the run directory may be made, in turn
  bool keep = false;                       // leave the run directory, files named
  bool confined = false;                   // the checker's files in memory, no thread
};

class JudgePlatform final : public chkio::Platform {
 public:
  JudgePlatform(chkio::Platform& inner, const RunFiles& files, MessageBuilder& report);
  ~JudgePlatform() override;
  JudgePlatform(const JudgePlatform&) = delete;
  JudgePlatform& operator=(const JudgePlatform&) = delete;

  chkio::FailureCode OpenRead(const char* name, chkio::Handle* handle) override;
  chkio::FailureCode Create(const char* name, bool read_write, chkio::Handle* handle) override;
  chkio::FailureCode CreateTemporary(const char* prefix, chkio::Handle* handle,
                                     char (&name)[chkio::kNameSize]) override;
  chkio::FailureCode Replace(const char* from, const char* to) override;
  chkio::FailureCode Remove(const char* name) override;
  chkio::FailureCode Read(chkio::Handle handle, void* buffer, size_t size, size_t* got) override;
  chkio::FailureCode ReadAt(chkio::Handle handle, int64_t offset, void* buffer, size_t size,
                            size_t* got) override;
  chkio::FailureCode Write(chkio::Handle handle, const void* buffer, size_t size,
                           size_t* put) override;
  chkio::FailureCode Close(chkio::Handle handle) override;
  bool IsCharDevice(chkio::Handle) override { return false; }
  chkio::FailureCode WriteAt(chkio::Handle handle, int64_t offset, const void* buffer, size_t size,
                             size_t* put) override;
  // A confined run gives no thread: the checker then works on the one.
  bool StartThread(void (*body)(void*), void* context, Thread* thread) override {
    return !confined_ && inner_.StartThread(body, context, thread);
  }
  void JoinThread(Thread thread) override { inner_.JoinThread(thread); }
  int OpenScratch(const char* directory) override;
  chkio::ClockTime TimeOfDay() override { return inner_.TimeOfDay(); }
  chkio::InterruptFlagValue* InterruptFlag() override { return StopFlag(); }
  [[noreturn]] void Exit(int exit_code) override;

  /// Releases what the checker left open and removes the run directory
  /// (unless kept); the destructor does it too.
  void Finish();

  /// Whether the task input was still open when the checker ended: a
  /// malformed number was then the input's.
  bool input_open() const;
  /// codecheck's standard output (the runtime-error message), code page 866.
  const std::string& printed() const { return printed_; }
  /// A failure of the judge's side met during the run (UTF-8), or empty.
  const std::string& trouble() const { return trouble_; }
  /// The run directory, once made.
  const std::string& run_directory() const { return directory_; }
  /// Where the run directory was made when the first place refused it or
  /// had no room for the work file (a message line), or empty.
  const std::string& workdir_note() const { return workdir_note_; }
  /// Whether the checker read the task input to its end and found no
  /// number in it: no input of a task is so.
  bool input_blank() const;

 private:
  struct Stream;
  struct ReadAhead;
  struct WorkFile;
  class MemoryFile;

  // The checker's file of `handle`, or null when it is none of them.
  WorkFile* WorkFileOf(chkio::Handle handle);
  // A free place for one of the checker's files, as `*handle`; null when
  // every place is taken.
  WorkFile* NewWorkFile(chkio::Handle* handle);
  // Writes at `offset` of the checker's file; a file on disk that meets a
  // full place moves to the next place that takes it and goes on there.
  chkio::FailureCode WriteWorkFile(WorkFile& file, int64_t offset, const char* bytes, size_t size,
                                   size_t* put);
  // Makes the run directory in the next place after the one in use that
  // takes it, the work file `file` there under its name with the bytes it
  // holds, and gives up the place before; false when no place is left.
  bool MoveToNextPlace(WorkFile& file);
  // Makes the work file `name` in the run directory, in the next place
  // again while a place has no room for it.
  chkio::FailureCode CreateInRunDirectory(const char* name, bool temporary, WorkFile& file,
                                          std::string* made);

  Stream* StreamOf(chkio::Handle handle);
  // Reads a judge's file: 0 with `count` bytes (0 at its end), or the
  // failure code the checker is given, with `error` set for a read that
  // failed.
  static chkio::FailureCode ReadStream(Stream& stream, char* buffer, size_t size, long* count,
                                       std::string* error);
  // The next bytes of a judge's file as the checker reads them, converted
  // unless raw: 0 with `*got` bytes put (0 at the end), or a failure code.
  // Called by the reading-ahead thread once that runs.
  static chkio::FailureCode Fill(Stream& stream, bool raw, char* out, size_t size, size_t* got,
                                 std::string* error);
  // Starts reading `stream` ahead on a thread of its own; false when no
  // thread is to be had.
  bool StartReadAhead(Stream& stream);
  // Ends the reading-ahead thread of `stream`, if any.
  void StopReadAhead(Stream& stream);
  // The next bytes of `stream` from the reading-ahead thread, as Fill.
  chkio::FailureCode TakeAhead(Stream& stream, char* out, size_t size, size_t* got);
  // The one choice of the place where the run's files go: once the run
  // directory has been made (even when it is gone again), its place; before,
  // each place in turn until `take` takes one; `later`, each place after the
  // one in use (where a place with no room for the work file sends it). The
  // place taken, or workdirs_.size() when none was.
  size_t ChoosePlace(const std::function<bool(size_t)>& take, bool later = false);
  // Moves the run to `directory`, made in place `index`, after the one in
  // use had no room: the directory before goes, and the note says why.
  void MoveRunDirectory(size_t index, const std::string& directory);
  // The path of a work name in the run directory, made on first use.
  chkio::FailureCode PathOf(const char* name, std::string* path);
  // Removes the name of a newly made work file at once, where the system
  // lets an open file lose its name, and then the empty run directory.
  void Unname(const char* name, const std::string& path);

  chkio::Platform& inner_;
  MessageBuilder& report_;
  bool report_on_standard_output_;
  bool keep_;
  bool confined_;
  std::vector<Workdir> workdirs_;
  size_t workdir_used_ = 0;  // of workdirs_: the place where the run directory is
  std::string workdir_note_;
  bool raw_;
  std::string directory_;
  bool directory_removed_ = false;
  std::unique_ptr<Stream[]> streams_;       // 0: input.txt, 1: output.txt
  std::set<std::string> unnamed_;           // work names whose file has no name
  std::vector<std::string> names_;          // every name the run directory may hold
  std::unique_ptr<WorkFile[]> work_files_;  // the checker's files, kWorkFiles places
  int temporaries_ = 0;                     // in-memory names given out
  bool memory_trouble_ = false;             // trouble_ tells of memory, until a write goes
  std::string printed_;
  std::string trouble_;
};

}  // namespace checkjudge
