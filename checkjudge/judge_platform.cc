#include "checkjudge/judge_platform.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if !defined(_WIN32)
#include <chrono>
#include <condition_variable>
#include <mutex>
#endif

#include "checkjudge/line_ends.h"
#include "chkio/text_reader.h"

namespace checkjudge {
namespace {

// Handles of the names the run maps itself; far above any the real
// platforms give out.
constexpr chkio::Handle kInputHandle = 0x40000001;
constexpr chkio::Handle kOutputHandle = 0x40000002;
constexpr chkio::Handle kReportHandle = 0x40000003;

// The most of codecheck's standard output kept: its runtime-error message.
constexpr size_t kPrintedLimit = 4096;

// What the checker is told when a judge's file fails under it: a general
// failure. The verdict is a judge error whatever the checker makes of it.
constexpr chkio::FailureCode kJudgeFileFailed = 162;

// The bytes a converted file is read in at a time: the checkers' own block.
constexpr size_t kConvertBlockSize = chkio::kReaderBlockSize;

}  // namespace

// One judge's file as the checker reads it. The file and the conversion
// belong to the thread that reads ahead once that runs (`ahead`), the rest
// to the checker's thread.
struct JudgePlatform::Stream {
  const char* what = "";  // for messages
  JudgeFile file;
  bool taken = false;       // opened by the checker once already
  bool open = false;
  // Whether the checker has been given a byte of a number (33 to 255),
  // and whether the text's end (the file's, or a Ctrl-Z) before one.
  bool number_seen = false;
  bool text_ended = false;
  bool ahead_tried = false;   // reading ahead was started, or found no thread
  std::unique_ptr<ReadAhead> ahead;
  // The filling side.
  bool after_cr = false;    // the last byte read was a CR
  bool converting = false;  // an LF has been converted: so is every block
  // Bytes read from the file that the checker has not had converted yet.
  std::vector<char> unconverted;
  size_t unconverted_at = 0;
  size_t unconverted_end = 0;
};

#if defined(_WIN32)

// Windows builds read in place: a toolchain's threads may not be there.
struct JudgePlatform::ReadAhead {};

bool JudgePlatform::StartReadAhead(Stream&) { return false; }

void JudgePlatform::StopReadAhead(Stream&) {}

chkio::FailureCode JudgePlatform::TakeAhead(Stream&, char*, size_t, size_t*) { return 5; }

#else

// A large regular file is read and converted a few blocks ahead by a
// thread of its own, while the checker reads the blocks before: the
// checker's thread then only copies each block. A regular file's read never
// waits, so the thread needs no stop request; it takes no signal, so that
// every one still reaches the checker's thread.
struct JudgePlatform::ReadAhead {
  static constexpr size_t kBlocks = 4;

  struct Block {
    std::unique_ptr<char[]> bytes{new char[kConvertBlockSize]};
    size_t size = 0;
    chkio::FailureCode code = 0;  // the read failed: the checker is told so
    std::string error;
  };

  Block blocks[kBlocks];
  // Each side wakes the other only when that waits, so that a block handed
  // over costs no system call while both keep pace.
  std::mutex mutex;
  std::condition_variable filled_one;  // the checker waits on it
  std::condition_variable took_one;    // the thread waits on it
  size_t filled = 0;  // blocks filled so far; the thread's, under the mutex
  size_t taken = 0;   // blocks the checker has taken; the checker's, under the mutex
  bool checker_waits = false;  // under the mutex
  bool thread_waits = false;   // under the mutex
  bool stopping = false;
  size_t at = 0;      // the checker's place in the block it reads
  chkio::Platform::Thread thread = nullptr;
  Stream* stream = nullptr;  // what the thread reads, and how
  bool raw = false;

  static void Body(void* context) {
    auto* ahead = static_cast<ReadAhead*>(context);
    ahead->Run(*ahead->stream, ahead->raw);
  }

  void Run(Stream& stream, bool raw) {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        thread_waits = true;
        took_one.wait(lock, [&] { return stopping || filled - taken < kBlocks; });
        thread_waits = false;
        if (stopping) return;
      }
      Block& block = blocks[filled % kBlocks];
      block.error.clear();
      block.code = Fill(stream, raw, block.bytes.get(), kConvertBlockSize, &block.size,
                        &block.error);
      bool last = block.code != 0 || block.size == 0;
      bool wake = false;
      {
        std::lock_guard<std::mutex> lock(mutex);
        ++filled;
        wake = checker_waits;
      }
      if (wake) filled_one.notify_one();
      if (last) return;  // the end or a failure stays the last block
    }
  }
};

bool JudgePlatform::StartReadAhead(Stream& stream) {
  // A thread of the platform's, which takes no signal.
  auto ahead = std::make_unique<ReadAhead>();
  ahead->stream = &stream;
  ahead->raw = raw_;
  if (!inner_.StartThread(&ReadAhead::Body, ahead.get(), &ahead->thread)) {
    return false;  // the file is read in place
  }
  stream.ahead = std::move(ahead);
  return true;
}

void JudgePlatform::StopReadAhead(Stream& stream) {
  if (!stream.ahead) return;
  {
    std::lock_guard<std::mutex> lock(stream.ahead->mutex);
    stream.ahead->stopping = true;
  }
  stream.ahead->took_one.notify_one();
  inner_.JoinThread(stream.ahead->thread);
  stream.ahead.reset();
}

chkio::FailureCode JudgePlatform::TakeAhead(Stream& stream, char* out, size_t size,
                                            size_t* got) {
  ReadAhead& ahead = *stream.ahead;
  ReadAhead::Block* block;
  {
    // A stop request breaks off the wait, as it would a read that waits.
    std::unique_lock<std::mutex> lock(ahead.mutex);
    ahead.checker_waits = true;
    while (ahead.filled == ahead.taken && *StopFlag() == 0) {
      ahead.filled_one.wait_for(lock, std::chrono::milliseconds(10));
    }
    ahead.checker_waits = false;
    if (ahead.filled == ahead.taken) return kJudgeFileFailed;
    block = &ahead.blocks[ahead.taken % ReadAhead::kBlocks];
  }
  if (block->code != 0) {
    if (!block->error.empty() && trouble_.empty()) trouble_ = block->error;
    return block->code;
  }
  size_t count = block->size - ahead.at < size ? block->size - ahead.at : size;
  std::memcpy(out, block->bytes.get() + ahead.at, count);
  *got = count;
  ahead.at += count;
  if (block->size == 0 || ahead.at < block->size) return 0;  // the end stays
  ahead.at = 0;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(ahead.mutex);
    ++ahead.taken;
    wake = ahead.thread_waits;
  }
  if (wake) ahead.took_one.notify_one();
  return 0;
}

#endif

JudgePlatform::JudgePlatform(chkio::Platform& inner, const RunFiles& files,
                             MessageBuilder& report)
    : inner_(inner),
      report_(report),
      report_on_standard_output_(files.report_on_standard_output),
      keep_(files.keep),
      workdirs_(files.workdirs),
      raw_(files.raw),
      streams_(new Stream[2]) {
  streams_[0].what = "the task input";
  streams_[0].file = files.input;
  streams_[1].what = "the contestant's output";
  streams_[1].file = files.output;
}

JudgePlatform::~JudgePlatform() { Finish(); }

bool JudgePlatform::input_open() const { return streams_[0].open; }

bool JudgePlatform::input_blank() const {
  return streams_[0].taken && streams_[0].text_ended && !streams_[0].number_seen;
}

JudgePlatform::Stream* JudgePlatform::StreamOf(chkio::Handle handle) {
  if (handle == kInputHandle) return &streams_[0];
  if (handle == kOutputHandle) return &streams_[1];
  return nullptr;
}

chkio::FailureCode JudgePlatform::OpenRead(const char* name, chkio::Handle* handle) {
  int index = std::strcmp(name, "input.txt") == 0 ? 0 : std::strcmp(name, "output.txt") == 0 ? 1 : -1;
  if (index < 0) return 2;  // the checkers read no other name
  Stream& stream = streams_[index];
  if (stream.taken) return 5;  // a stream is read once
  stream.taken = true;
  stream.open = true;
  *handle = index == 0 ? kInputHandle : kOutputHandle;
  return 0;
}

chkio::FailureCode JudgePlatform::PathOf(const char* name, std::string* path) {
  if (directory_.empty()) {
    if (directory_removed_) return 5;  // one work file a run
    // Each place in turn: a missing or unusable TMPDIR is no reason to
    // fail a run that /tmp or the current directory can take.
    std::string errors;
    for (size_t i = 0; i < workdirs_.size() && directory_.empty(); ++i) {
      std::string error;
      directory_ = MakeRunDirectory(workdirs_[i].path, &error);
      if (directory_.empty()) {
        errors += (errors.empty() ? "" : "; ") + error;
      } else if (i > 0) {
        workdir_used_ = i;
        workdir_note_ = errors + "; the run directory is made in " + workdirs_[i].what;
      }
    }
    if (directory_.empty()) {
      trouble_ = errors.empty() ? "no place for a run directory" : errors;
      return 5;
    }
  }
  if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
  *path = directory_ + "/" + name;
  return 0;
}

void JudgePlatform::Unname(const char* name, const std::string& path) {
  if (keep_) return;
  if (inner_.Remove(path.c_str()) != 0) return;  // it goes with the directory
  unnamed_.insert(name);
  // Windows keeps a file marked for deletion in its directory until it is
  // closed; the directory then goes at the end of the run.
  if (!RemoveRunDirectory(directory_, names_)) return;
  directory_.clear();
  directory_removed_ = true;
}

chkio::FailureCode JudgePlatform::Create(const char* name, bool read_write,
                                         chkio::Handle* handle) {
  if (!report_on_standard_output_ && std::strcmp(name, "res.txt") == 0) {
    *handle = kReportHandle;
    return 0;
  }
  std::string path;
  chkio::FailureCode code = PathOf(name, &path);
  if (code == 0) code = inner_.Create(path.c_str(), read_write, handle);
  if (code != 0) return code;
  inner_open_.insert(*handle);
  Unname(name, path);
  return 0;
}

chkio::FailureCode JudgePlatform::CreateTemporary(const char* prefix, chkio::Handle* handle,
                                                  char (&name)[chkio::kNameSize]) {
  std::string path;
  chkio::FailureCode code = PathOf(prefix, &path);
  if (code != 0) return code;
  char made[chkio::kNameSize];
  code = inner_.CreateTemporary(path.c_str(), handle, made);
  if (code != 0) return code;
  inner_open_.insert(*handle);
  // The checker knows the file by its name in the run directory.
  const char* base = made + directory_.size() + 1;
  std::strcpy(name, base);
  names_.push_back(base);
  Unname(name, made);
  return 0;
}

chkio::FailureCode JudgePlatform::Replace(const char* from, const char* to) {
  if (unnamed_.count(from) != 0) {
    // The file has no name to change: it stays nameless as the new one.
    unnamed_.erase(from);
    unnamed_.insert(to);
    return 0;
  }
  std::string from_path, to_path;
  chkio::FailureCode code = PathOf(from, &from_path);
  if (code == 0) code = PathOf(to, &to_path);
  if (code != 0) return code;
  return inner_.Replace(from_path.c_str(), to_path.c_str());
}

chkio::FailureCode JudgePlatform::Remove(const char* name) {
  if (unnamed_.erase(name) != 0) return 0;
  std::string path;
  chkio::FailureCode code = PathOf(name, &path);
  if (code != 0) return code;
  return inner_.Remove(path.c_str());
}

int JudgePlatform::OpenScratch(const char*) {
  // Where the run directory is made: the work file's name and that
  // directory may be gone already, and a file with no name needs neither.
  // Before a run directory, the first place that takes it.
  if (workdirs_.empty()) return -1;
  if (!directory_.empty() || directory_removed_) {
    return inner_.OpenScratch(workdirs_[workdir_used_].path.c_str());
  }
  for (const Workdir& place : workdirs_) {
    int scratch = inner_.OpenScratch(place.path.c_str());
    if (scratch >= 0) return scratch;
  }
  return -1;
}

chkio::FailureCode JudgePlatform::ReadStream(Stream& stream, char* buffer, size_t size,
                                             long* count, std::string* error) {
  std::string why;
  *count = ReadJudgeFile(stream.file, buffer, size, &why);
  if (*count >= 0) return 0;
  if (*count == -1) *error = std::string(stream.what) + " cannot be read: " + why;
  return kJudgeFileFailed;  // a stop (-2) is then seen by the checker
}

chkio::FailureCode JudgePlatform::Read(chkio::Handle handle, void* buffer, size_t size,
                                       size_t* got) {
  Stream* stream = StreamOf(handle);
  if (stream == nullptr) return inner_.Read(handle, buffer, size, got);
  *got = 0;
  if (!stream->open) return 6;
  char* out = static_cast<char*>(buffer);
  chkio::FailureCode code = 0;
  if (stream->ahead) {
    code = TakeAhead(*stream, out, size, got);
  } else {
    std::string error;
    code = Fill(*stream, raw_, out, size, got, &error);
    if (!error.empty() && trouble_.empty()) trouble_ = error;
    // A file that fills the checker's whole block (but the byte a line end
    // may want) is read ahead from here on; a pipe's read may wait, so a
    // pipe never is.
    if (code == 0 && *got + 1 >= size && !stream->ahead_tried && !stream->file.pipe) {
      stream->ahead_tried = true;
      StartReadAhead(*stream);
    }
  }
  if (code != 0) return code;
  if (*got == 0) stream->text_ended = true;
  for (size_t i = 0; i < *got && !stream->number_seen && !stream->text_ended; ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    stream->number_seen = c > 32;
    stream->text_ended = c == 26;
  }
  return 0;
}

chkio::FailureCode JudgePlatform::Fill(Stream& stream, bool raw, char* out, size_t size,
                                       size_t* got, std::string* error) {
  *got = 0;
  if (!stream.converting) {
    // As it is, straight into the checker's buffer, while no LF wants a CR.
    long count = 0;
    if (chkio::FailureCode code = ReadStream(stream, out, size, &count, error); code != 0) {
      return code;
    }
    size_t taken = static_cast<size_t>(count);
    if (raw || !HasBareLf(out, taken, stream.after_cr)) {
      if (taken > 0) stream.after_cr = out[taken - 1] == '\r';
      *got = taken;
      return 0;
    }
    // From the first LF that no CR precedes on, the file is read into a
    // block of its own and converted from there: this block first.
    stream.converting = true;
    stream.unconverted.assign(out, out + taken);
    if (stream.unconverted.size() < kConvertBlockSize) {
      stream.unconverted.resize(kConvertBlockSize);
    }
    stream.unconverted_at = 0;
    stream.unconverted_end = taken;
  }
  if (size < 2) return 5;  // no room for a line end of two bytes
  if (stream.unconverted_at == stream.unconverted_end) {
    long count = 0;
    if (chkio::FailureCode code = ReadStream(stream, stream.unconverted.data(),
                                             stream.unconverted.size(), &count, error);
        code != 0) {
      return code;
    }
    stream.unconverted_at = 0;
    stream.unconverted_end = static_cast<size_t>(count);
  }
  // Each part taken grows at most twice: as much as surely fits, again
  // while room is left.
  size_t put = 0;
  while (stream.unconverted_at < stream.unconverted_end && size - put >= 2) {
    size_t part = stream.unconverted_end - stream.unconverted_at;
    if (part > (size - put) / 2) part = (size - put) / 2;
    put += ConvertLineEnds(stream.unconverted.data() + stream.unconverted_at, part,
                           &stream.after_cr, out + put);
    stream.unconverted_at += part;
  }
  *got = put;
  return 0;
}

chkio::FailureCode JudgePlatform::ReadAt(chkio::Handle handle, int64_t offset, void* buffer,
                                         size_t size, size_t* got) {
  if (StreamOf(handle) != nullptr) return 5;  // the judge's files are read in order
  return inner_.ReadAt(handle, offset, buffer, size, got);
}

chkio::FailureCode JudgePlatform::Write(chkio::Handle handle, const void* buffer, size_t size,
                                        size_t* put) {
  const char* bytes = static_cast<const char*>(buffer);
  if (handle == kReportHandle || (handle == chkio::kStandardOutput && report_on_standard_output_)) {
    report_.Write(bytes, size);
    *put = size;
    return 0;
  }
  if (handle == chkio::kStandardOutput) {
    size_t room = kPrintedLimit - printed_.size();
    printed_.append(bytes, size < room ? size : room);
    *put = size;
    return 0;
  }
  if (StreamOf(handle) != nullptr) return 5;
  return inner_.Write(handle, buffer, size, put);
}

chkio::FailureCode JudgePlatform::Close(chkio::Handle handle) {
  if (handle == kReportHandle) return 0;
  if (Stream* stream = StreamOf(handle)) {
    if (!stream->open) return 6;
    StopReadAhead(*stream);
    stream->open = false;
    return 0;
  }
  inner_open_.erase(handle);
  return inner_.Close(handle);
}

void JudgePlatform::Exit(int exit_code) { throw CheckerEnded{exit_code}; }

void JudgePlatform::Finish() {
  StopReadAhead(streams_[0]);
  StopReadAhead(streams_[1]);
  for (chkio::Handle handle : inner_open_) inner_.Close(handle);
  inner_open_.clear();
  if (!directory_.empty() && !keep_) {
    RemoveRunDirectory(directory_, names_);
    directory_.clear();
    directory_removed_ = true;
  }
}

}  // namespace checkjudge
