#include "checkjudge/judge_platform.h"

#include <cstring>
#include <vector>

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

// One judge's file as the checker reads it.
struct JudgePlatform::Stream {
  const char* what = "";  // for messages
  JudgeFile file;
  bool taken = false;       // opened by the checker once already
  bool open = false;
  bool after_cr = false;    // the last byte read was a CR
  bool converting = false;  // an LF has been converted: so is every block
  // Bytes read from the file that the checker has not had converted yet.
  std::vector<char> unconverted;
  size_t unconverted_at = 0;
  size_t unconverted_end = 0;
};

JudgePlatform::JudgePlatform(chkio::Platform& inner, const RunFiles& files,
                             MessageBuilder& report)
    : inner_(inner),
      report_(report),
      report_on_standard_output_(files.report_on_standard_output),
      keep_(files.keep),
      workdir_(files.workdir),
      raw_(files.raw),
      streams_(new Stream[2]) {
  streams_[0].what = "the task input";
  streams_[0].file = files.input;
  streams_[1].what = "the contestant's output";
  streams_[1].file = files.output;
}

JudgePlatform::~JudgePlatform() { Finish(); }

bool JudgePlatform::input_open() const { return streams_[0].open; }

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
    std::string error;
    directory_ = MakeRunDirectory(workdir_, &error);
    if (directory_.empty()) {
      trouble_ = error;
      return 5;
    }
  }
  *path = directory_ + "/" + name;
  return 0;
}

void JudgePlatform::Unname(const char* name, const std::string& path) {
  if (keep_) return;
  if (inner_.Remove(path.c_str()) != 0) return;  // it goes with the directory
  unnamed_.insert(name);
  // Windows keeps a file marked for deletion in its directory until it is
  // closed; the directory then goes at the end of the run.
  if (!RemoveRunDirectory(directory_)) return;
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
  return inner_.OpenScratch(workdir_.c_str());
}

chkio::FailureCode JudgePlatform::ReadStream(Stream& stream, char* buffer, size_t size,
                                             long* count) {
  std::string error;
  *count = ReadJudgeFile(stream.file, buffer, size, &error);
  if (*count >= 0) return 0;
  if (*count == -1 && trouble_.empty()) {
    trouble_ = std::string(stream.what) + " cannot be read: " + error;
  }
  return kJudgeFileFailed;  // a stop (-2) is then seen by the checker
}

chkio::FailureCode JudgePlatform::Read(chkio::Handle handle, void* buffer, size_t size,
                                       size_t* got) {
  Stream* stream = StreamOf(handle);
  if (stream == nullptr) return inner_.Read(handle, buffer, size, got);
  *got = 0;
  if (!stream->open) return 6;
  char* out = static_cast<char*>(buffer);
  if (!stream->converting) {
    // As it is, straight into the checker's buffer, while no LF wants a CR.
    long count = 0;
    if (chkio::FailureCode code = ReadStream(*stream, out, size, &count); code != 0) return code;
    size_t taken = static_cast<size_t>(count);
    if (raw_ || !HasBareLf(out, taken, stream->after_cr)) {
      if (taken > 0) stream->after_cr = out[taken - 1] == '\r';
      *got = taken;
      return 0;
    }
    // From the first LF that no CR precedes on, the file is read into a
    // block of its own and converted from there: this block first.
    stream->converting = true;
    stream->unconverted.assign(out, out + taken);
    if (stream->unconverted.size() < kConvertBlockSize) {
      stream->unconverted.resize(kConvertBlockSize);
    }
    stream->unconverted_at = 0;
    stream->unconverted_end = taken;
  }
  if (size < 2) return 5;  // no room for a line end of two bytes
  if (stream->unconverted_at == stream->unconverted_end) {
    long count = 0;
    if (chkio::FailureCode code = ReadStream(*stream, stream->unconverted.data(),
                                             stream->unconverted.size(), &count);
        code != 0) {
      return code;
    }
    stream->unconverted_at = 0;
    stream->unconverted_end = static_cast<size_t>(count);
  }
  // Each part taken grows at most twice: as much as surely fits, again
  // while room is left.
  size_t put = 0;
  while (stream->unconverted_at < stream->unconverted_end && size - put >= 2) {
    size_t part = stream->unconverted_end - stream->unconverted_at;
    if (part > (size - put) / 2) part = (size - put) / 2;
    put += ConvertLineEnds(stream->unconverted.data() + stream->unconverted_at, part,
                           &stream->after_cr, out + put);
    stream->unconverted_at += part;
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
    stream->open = false;
    return 0;
  }
  inner_open_.erase(handle);
  return inner_.Close(handle);
}

void JudgePlatform::Exit(int exit_code) { throw CheckerEnded{exit_code}; }

void JudgePlatform::Finish() {
  for (chkio::Handle handle : inner_open_) inner_.Close(handle);
  inner_open_.clear();
  if (!directory_.empty() && !keep_) {
    RemoveRunDirectory(directory_);
    directory_.clear();
    directory_removed_ = true;
  }
}

}  // namespace checkjudge
