#include "checkjudge/judge_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "checkjudge/line_ends.h"
#include "chkio/block_ring.h"
#include "chkio/text_reader.h"

namespace checkjudge {
namespace {

// Handles of the names the run maps itself; far above any the real
// platforms give out.
constexpr chkio::Handle kInputHandle = 0x40000001;
constexpr chkio::Handle kOutputHandle = 0x40000002;
constexpr chkio::Handle kReportHandle = 0x40000003;
// The checker's own files (the work file, the scratch file), from here on.
constexpr chkio::Handle kFirstWorkHandle = 0x40000010;
// How many the checker holds at once, at most: the work file, perhaps a
// second one, the scratch file.
constexpr int kWorkFiles = 8;

// The bytes a file in memory takes at a time, and a move copies at a time.
constexpr size_t kMemoryBlock = 256 * 1024;
constexpr size_t kCopyBlock = 64 * 1024;

// What a write that finds no room gives, on a full disk as in memory.
constexpr chkio::FailureCode kNoRoom = 101;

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
  bool taken = false;  // opened by the checker once already
  bool open = false;
  // Whether the checker has been given a byte of a number (33 to 255),
  // and whether the text's end (the file's, or a Ctrl-Z) before one.
  bool number_seen = false;
  bool text_ended = false;
  bool ahead_tried = false;  // reading ahead was started, or found no thread
  std::unique_ptr<ReadAhead> ahead;
  // The filling side.
  bool after_cr = false;    // the last byte read was a CR
  bool converting = false;  // an LF has been converted: so is every block
  // Bytes read from the file that the checker has not had converted yet.
  std::vector<char> unconverted;
  size_t unconverted_at = 0;
  size_t unconverted_end = 0;
};

// A file held in memory, in blocks made as they are first written, so that
// a far write (the scratch file's) takes only the blocks it touches; a
// block never written reads as zeros. It is never copied whole, so it
// grows to the last byte the memory gives.
class JudgePlatform::MemoryFile {
 public:
  // Writes `size` bytes at `offset`: false when the memory ran out, with
  // `*put` telling how many went.
  bool Write(int64_t offset, const char* bytes, size_t size, size_t* put) {
    *put = 0;
    while (*put < size) {
      uint64_t at = static_cast<uint64_t>(offset) + *put;
      size_t index = static_cast<size_t>(at / kMemoryBlock);
      size_t within = static_cast<size_t>(at % kMemoryBlock);
      char* block = BlockAt(index);
      if (block == nullptr) return false;
      size_t part = std::min(size - *put, kMemoryBlock - within);
      std::memcpy(block + within, bytes + *put, part);
      *put += part;
      if (static_cast<int64_t>(at + part) > size_) size_ = static_cast<int64_t>(at + part);
    }
    return true;
  }

  // Reads up to `size` bytes at `offset`; fewer at the end.
  size_t Read(int64_t offset, char* bytes, size_t size) const {
    if (offset >= size_) return 0;
    size_t count =
        static_cast<size_t>(std::min<int64_t>(size_ - offset, static_cast<int64_t>(size)));
    for (size_t done = 0; done < count;) {
      uint64_t at = static_cast<uint64_t>(offset) + done;
      size_t index = static_cast<size_t>(at / kMemoryBlock);
      size_t within = static_cast<size_t>(at % kMemoryBlock);
      size_t part = std::min(count - done, kMemoryBlock - within);
      if (index < blocks_.size() && blocks_[index]) {
        std::memcpy(bytes + done, blocks_[index].get() + within, part);
      } else {
        std::memset(bytes + done, 0, part);
      }
      done += part;
    }
    return count;
  }

  int64_t size() const { return size_; }

 private:
  struct Free {
    void operator()(char* block) const { std::free(block); }
  };

  // The block `index`, made (zeroed) when new; null when no memory is left.
  char* BlockAt(size_t index) {
    if (index >= blocks_.size()) {
      try {
        blocks_.resize(index + 1);
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
    }
    if (!blocks_[index]) blocks_[index].reset(static_cast<char*>(std::calloc(kMemoryBlock, 1)));
    return blocks_[index].get();
  }

  std::vector<std::unique_ptr<char, Free>> blocks_;
  int64_t size_ = 0;
};

// One of the checker's own files: on disk in the run directory (the inner
// platform's file, written and read at the place kept here, so that it
// can move to another place and go on), or in memory.
struct JudgePlatform::WorkFile {
  bool used = false;
  bool scratch = false;                // the scratch file: it gives way by itself when full
  chkio::Handle inner = -1;            // on disk
  std::unique_ptr<MemoryFile> memory;  // in memory
  std::string name;                    // the checker's name of it, in the run directory
  int64_t place = 0;                   // where Read and Write go on
  int64_t size = 0;                    // the bytes it holds, as far as written here
};

// A large regular file is read and converted a few blocks ahead by a
// thread of its own, while the checker reads the blocks before: the
// checker's thread then only copies each block. The blocks go through a
// ring (chkio/block_ring.h), the end and a failed read travelling in it as
// the last block. The thread takes no signal, so that every one still
// reaches the checker's thread.
//
// A stop request needs no wait of its own: the checker waits only for the
// thread's next block, and the thread waits for nothing but a free block
// and a regular file's read, which never waits long. Its next read after
// the stop flag is set fails (ReadJudgeFile), and that failure is the block
// that ends the checker's wait.
struct JudgePlatform::ReadAhead {
  static constexpr unsigned kBlocks = 4;

  std::unique_ptr<char[]> storage{new char[kBlocks * kConvertBlockSize]};
  std::string errors[kBlocks];  // why each block's read failed, as its code tells
  chkio::BlockRing ring;
  size_t at = 0;  // the checker's place in the block it reads
  chkio::Platform::Thread thread = nullptr;
  Stream* stream = nullptr;  // what the thread reads, and how
  bool raw = false;

  static void Body(void* context) {
    auto* ahead = static_cast<ReadAhead*>(context);
    ahead->Run(*ahead->stream, ahead->raw);
  }

  void Run(Stream& stream, bool raw) {
    for (;;) {
      char* block = ring.FreeBlock();
      if (block == nullptr) return;  // stopped
      std::string& error = errors[ring.ProducerSlot()];
      error.clear();
      size_t size = 0;
      chkio::FailureCode code = Fill(stream, raw, block, kConvertBlockSize, &size, &error);
      ring.Hand(size, code);
      if (code != 0 || size == 0) return;  // the end or a failure stays the last block
    }
  }
};

bool JudgePlatform::StartReadAhead(Stream& stream) {
  if (confined_) return false;  // no thread may be had
  // On one processor the thread would only take turns with the checker,
  // at the cost of handing each block over: the file is read in place.
  if (!SeveralProcessors()) return false;
  // A thread of the platform's, which takes no signal.
  auto ahead = std::make_unique<ReadAhead>();
  ahead->ring.Reset(ahead->storage.get(), ReadAhead::kBlocks, kConvertBlockSize, 1);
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
  stream.ahead->ring.Stop();
  inner_.JoinThread(stream.ahead->thread);
  stream.ahead.reset();
}

chkio::FailureCode JudgePlatform::TakeAhead(Stream& stream, char* out, size_t size, size_t* got) {
  ReadAhead& ahead = *stream.ahead;
  chkio::BlockRing& ring = ahead.ring;
  // The ring is stopped only by StopReadAhead, on this thread.
  ring.Take(0, 1);
  if (chkio::FailureCode code = ring.BlockCode(0); code != 0) {
    const std::string& error = ahead.errors[ring.TakerSlot(0)];
    if (!error.empty() && trouble_.empty()) trouble_ = error;
    return code;
  }
  size_t block_size = ring.BlockSize(0);
  size_t count = block_size - ahead.at < size ? block_size - ahead.at : size;
  std::memcpy(out, ring.Block(0) + ahead.at, count);
  *got = count;
  ahead.at += count;
  if (block_size == 0 || ahead.at < block_size) return 0;  // the end stays
  ahead.at = 0;
  ring.GiveBack(0, 1);
  return 0;
}

JudgePlatform::JudgePlatform(chkio::Platform& inner, const RunFiles& files, MessageBuilder& report)
    : inner_(inner),
      report_(report),
      report_on_standard_output_(files.report_on_standard_output),
      keep_(files.keep),
      confined_(files.confined),
      workdirs_(files.workdirs),
      raw_(files.raw),
      streams_(new Stream[2]),
      work_files_(new WorkFile[kWorkFiles]) {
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
  int index = std::strcmp(name, "input.txt") == 0    ? 0
              : std::strcmp(name, "output.txt") == 0 ? 1
                                                     : -1;
  if (index < 0) return 2;  // the checkers read no other name
  Stream& stream = streams_[index];
  if (stream.taken) return 5;  // a stream is read once
  stream.taken = true;
  stream.open = true;
  *handle = index == 0 ? kInputHandle : kOutputHandle;
  return 0;
}

size_t JudgePlatform::ChoosePlace(const std::function<bool(size_t)>& take, bool later) {
  size_t first = 0;
  if (later) {
    first = workdir_used_ + 1;
  } else if (!directory_.empty() || directory_removed_) {
    return take(workdir_used_) ? workdir_used_ : workdirs_.size();
  }
  for (size_t index = first; index < workdirs_.size(); ++index) {
    if (take(index)) return index;
  }
  return workdirs_.size();
}

void JudgePlatform::MoveRunDirectory(size_t index, const std::string& directory) {
  if (!directory_.empty()) RemoveRunDirectory(directory_, names_);
  workdir_note_ += (workdir_note_.empty() ? "" : "; ") + workdirs_[workdir_used_].what +
                   " has no room for the work file; the run directory is made in " +
                   workdirs_[index].what;
  workdir_used_ = index;
  directory_ = directory;
}

chkio::FailureCode JudgePlatform::PathOf(const char* name, std::string* path) {
  if (directory_.empty()) {
    if (directory_removed_) return 5;  // one work file a run
    // A missing or unusable TMPDIR is no reason to fail a run that /tmp or
    // the current directory can take.
    std::string errors;
    size_t index = ChoosePlace([&](size_t place) {
      std::string error;
      directory_ = MakeRunDirectory(workdirs_[place].path, &error);
      if (directory_.empty()) errors += (errors.empty() ? "" : "; ") + error;
      return !directory_.empty();
    });
    if (directory_.empty()) {
      trouble_ = errors.empty() ? "no place for a run directory" : errors;
      return 5;
    }
    if (index > 0) {
      workdir_used_ = index;
      workdir_note_ = errors + "; the run directory is made in " + workdirs_[index].what;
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

JudgePlatform::WorkFile* JudgePlatform::WorkFileOf(chkio::Handle handle) {
  if (handle < kFirstWorkHandle || handle >= kFirstWorkHandle + kWorkFiles) return nullptr;
  WorkFile& file = work_files_[handle - kFirstWorkHandle];
  return file.used ? &file : nullptr;
}

JudgePlatform::WorkFile* JudgePlatform::NewWorkFile(chkio::Handle* handle) {
  for (int i = 0; i < kWorkFiles; ++i) {
    if (work_files_[i].used) continue;
    work_files_[i] = WorkFile();
    work_files_[i].used = true;
    *handle = kFirstWorkHandle + i;
    return &work_files_[i];
  }
  return nullptr;
}

bool JudgePlatform::MoveToNextPlace(WorkFile& file) {
  if (file.memory || file.scratch) return false;
  // Only a file alone in the run directory moves: another of the checker's
  // files there would stay behind in a place that is to go.
  for (int i = 0; i < kWorkFiles; ++i) {
    const WorkFile& other = work_files_[i];
    if (&other != &file && other.used && !other.memory && !other.scratch) return false;
  }
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBlock]);
  if (!buffer) return false;
  std::string directory, path;
  chkio::Handle moved = -1;
  size_t index = ChoosePlace(
      [&](size_t place) {
        std::string error;
        directory = MakeRunDirectory(workdirs_[place].path, &error);
        if (directory.empty()) return false;
        path = directory + "/" + file.name;
        moved = -1;
        chkio::FailureCode code = inner_.Create(path.c_str(), true, &moved);
        for (int64_t at = 0; code == 0 && at < file.size;) {
          size_t part = static_cast<size_t>(std::min<int64_t>(file.size - at, kCopyBlock));
          size_t got = 0, put = 0;
          code = inner_.ReadAt(file.inner, at, buffer.get(), part, &got);
          if (code == 0 && got < part) code = 100;
          if (code == 0) code = inner_.WriteAt(moved, at, buffer.get(), part, &put);
          if (code == 0 && put < part) code = kNoRoom;
          at += static_cast<int64_t>(part);
        }
        if (code == 0) return true;
        if (moved >= 0) inner_.Close(moved);
        RemoveRunDirectory(directory, {file.name});
        return false;
      },
      true);
  if (index == workdirs_.size()) return false;
  // The file is whole in its new place: the old one goes, with its place.
  inner_.Close(file.inner);
  file.inner = moved;
  MoveRunDirectory(index, directory);
  directory_removed_ = false;
  names_ = {file.name};
  Unname(file.name.c_str(), path);
  return true;
}

chkio::FailureCode JudgePlatform::CreateInRunDirectory(const char* name, bool temporary,
                                                       WorkFile& file, std::string* made) {
  for (;;) {
    std::string path;
    chkio::FailureCode code = PathOf(name, &path);
    if (code != 0) return code;
    if (temporary) {
      char made_name[chkio::kNameSize];
      code = inner_.CreateTemporary(path.c_str(), &file.inner, made_name);
      if (code == 0) *made = made_name;
    } else {
      code = inner_.Create(path.c_str(), true, &file.inner);
      if (code == 0) *made = path;
    }
    if (code != kNoRoom || directory_.empty()) return code;
    // A place that takes the run directory but not the file: the next one.
    std::string directory;
    size_t index = ChoosePlace(
        [&](size_t place) {
          std::string error;
          directory = MakeRunDirectory(workdirs_[place].path, &error);
          return !directory.empty();
        },
        true);
    if (index == workdirs_.size()) return code;
    MoveRunDirectory(index, directory);
    names_.clear();
  }
}

chkio::FailureCode JudgePlatform::Create(const char* name, bool read_write, chkio::Handle* handle) {
  if (!report_on_standard_output_ && std::strcmp(name, "res.txt") == 0) {
    *handle = kReportHandle;
    return 0;
  }
  chkio::Handle made_handle;
  WorkFile* file = NewWorkFile(&made_handle);
  if (file == nullptr) return 4;  // too many open files
  file->name = name;
  if (confined_) {
    // In memory, and nameless as a work file on disk is.
    file->memory.reset(new (std::nothrow) MemoryFile);
    if (!file->memory) {
      *file = WorkFile();
      return kNoRoom;
    }
    unnamed_.insert(name);
    *handle = made_handle;
    return 0;
  }
  (void)read_write;  // the work file is read back whatever the checker asks
  std::string path;
  chkio::FailureCode code = CreateInRunDirectory(name, false, *file, &path);
  if (code != 0) {
    *file = WorkFile();
    return code;
  }
  *handle = made_handle;
  Unname(name, path);
  return 0;
}

chkio::FailureCode JudgePlatform::CreateTemporary(const char* prefix, chkio::Handle* handle,
                                                  char (&name)[chkio::kNameSize]) {
  chkio::Handle made_handle;
  WorkFile* file = NewWorkFile(&made_handle);
  if (file == nullptr) return 4;
  if (confined_) {
    std::string made = std::string(prefix) + "." + std::to_string(100000 + ++temporaries_);
    if (made.size() >= chkio::kNameSize) {
      *file = WorkFile();
      return 3;
    }
    file->memory.reset(new (std::nothrow) MemoryFile);
    if (!file->memory) {
      *file = WorkFile();
      return kNoRoom;
    }
    file->name = made;
    std::strcpy(name, made.c_str());
    unnamed_.insert(made);
    *handle = made_handle;
    return 0;
  }
  std::string made;
  chkio::FailureCode code = CreateInRunDirectory(prefix, true, *file, &made);
  if (code != 0) {
    *file = WorkFile();
    return code;
  }
  *handle = made_handle;
  // The checker knows the file by its name in the run directory.
  const char* base = made.c_str() + directory_.size() + 1;
  std::strcpy(name, base);
  names_.push_back(base);
  file->name = base;
  Unname(name, made);
  return 0;
}

chkio::FailureCode JudgePlatform::Replace(const char* from, const char* to) {
  chkio::FailureCode code = 0;
  if (unnamed_.count(from) != 0) {
    // The file has no name to change: it stays nameless as the new one.
    unnamed_.erase(from);
    unnamed_.insert(to);
  } else if (confined_) {
    return 2;  // every file of a confined run is nameless
  } else {
    std::string from_path, to_path;
    code = PathOf(from, &from_path);
    if (code == 0) code = PathOf(to, &to_path);
    if (code == 0) code = inner_.Replace(from_path.c_str(), to_path.c_str());
  }
  if (code != 0) return code;
  for (int i = 0; i < kWorkFiles; ++i) {
    if (work_files_[i].used && work_files_[i].name == from) work_files_[i].name = to;
  }
  return 0;
}

chkio::FailureCode JudgePlatform::Remove(const char* name) {
  if (unnamed_.erase(name) != 0) return 0;
  if (confined_) return 2;
  std::string path;
  chkio::FailureCode code = PathOf(name, &path);
  if (code != 0) return code;
  return inner_.Remove(path.c_str());
}

int JudgePlatform::OpenScratch(const char*) {
  if (confined_) {
    chkio::Handle handle;
    WorkFile* file = NewWorkFile(&handle);
    if (file == nullptr) return -1;
    file->scratch = true;
    file->memory.reset(new (std::nothrow) MemoryFile);
    if (!file->memory) {
      *file = WorkFile();
      return -1;
    }
    return handle;
  }
  // Where the run directory is made: the work file's name and that
  // directory may be gone already, and a file with no name needs neither.
  int scratch = -1;
  ChoosePlace([&](size_t place) {
    scratch = inner_.OpenScratch(workdirs_[place].path.c_str());
    return scratch >= 0;
  });
  return scratch;
}

chkio::FailureCode JudgePlatform::ReadStream(Stream& stream, char* buffer, size_t size, long* count,
                                             std::string* error) {
  std::string why;
  *count = ReadJudgeFile(stream.file, buffer, size, &why);
  if (*count >= 0) return 0;
  if (*count == -1) *error = std::string(stream.what) + " cannot be read: " + why;
  return kJudgeFileFailed;  // a stop (-2) is then seen by the checker
}

chkio::FailureCode JudgePlatform::Read(chkio::Handle handle, void* buffer, size_t size,
                                       size_t* got) {
  Stream* stream = StreamOf(handle);
  if (stream == nullptr) {
    WorkFile* file = WorkFileOf(handle);
    if (file == nullptr) return inner_.Read(handle, buffer, size, got);
    chkio::FailureCode code = ReadAt(handle, file->place, buffer, size, got);
    file->place += static_cast<int64_t>(*got);
    return code;
  }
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
    if (chkio::FailureCode code =
            ReadStream(stream, stream.unconverted.data(), stream.unconverted.size(), &count, error);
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
  WorkFile* file = WorkFileOf(handle);
  if (file == nullptr) return inner_.ReadAt(handle, offset, buffer, size, got);
  if (file->memory) {
    *got = file->memory->Read(offset, static_cast<char*>(buffer), size);
    return 0;
  }
  return inner_.ReadAt(file->inner, offset, buffer, size, got);
}

chkio::FailureCode JudgePlatform::WriteWorkFile(WorkFile& file, int64_t offset, const char* bytes,
                                                size_t size, size_t* put) {
  *put = 0;
  if (file.memory) {
    if (file.memory->Write(offset, bytes, size, put)) {
      if (memory_trouble_) trouble_.clear();  // room was made (the scratch file gave way)
      memory_trouble_ = false;
      return 0;
    }
    if (!file.scratch && trouble_.empty()) {
      trouble_ = "no memory for the work file beyond " + std::to_string(file.memory->size()) +
                 " bytes (a confined run holds it in memory)";
      memory_trouble_ = true;
    }
    return kNoRoom;
  }
  chkio::FailureCode code = inner_.WriteAt(file.inner, offset, bytes, size, put);
  for (;;) {
    file.size = std::max(file.size, offset + static_cast<int64_t>(*put));
    bool full = code == kNoRoom || (code == 0 && *put < size);
    if (!full || !MoveToNextPlace(file)) return code;
    size_t more = 0;
    code = inner_.WriteAt(file.inner, offset + static_cast<int64_t>(*put), bytes + *put,
                          size - *put, &more);
    *put += more;
  }
}

chkio::FailureCode JudgePlatform::WriteAt(chkio::Handle handle, int64_t offset, const void* buffer,
                                          size_t size, size_t* put) {
  if (StreamOf(handle) != nullptr) return 5;
  WorkFile* file = WorkFileOf(handle);
  if (file == nullptr)
    return inner_.WriteAt(handle, offset, buffer, size, put);  // the scratch file
  return WriteWorkFile(*file, offset, static_cast<const char*>(buffer), size, put);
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
  WorkFile* file = WorkFileOf(handle);
  if (file == nullptr) return inner_.Write(handle, buffer, size, put);
  chkio::FailureCode code = WriteWorkFile(*file, file->place, bytes, size, put);
  file->place += static_cast<int64_t>(*put);
  return code;
}

chkio::FailureCode JudgePlatform::Close(chkio::Handle handle) {
  if (handle == kReportHandle) return 0;
  if (Stream* stream = StreamOf(handle)) {
    if (!stream->open) return 6;
    StopReadAhead(*stream);
    stream->open = false;
    return 0;
  }
  WorkFile* file = WorkFileOf(handle);
  if (file == nullptr) return inner_.Close(handle);  // the scratch file
  chkio::FailureCode code = file->memory ? 0 : inner_.Close(file->inner);
  *file = WorkFile();
  return code;
}

void JudgePlatform::Exit(int exit_code) { throw CheckerEnded{exit_code}; }

void JudgePlatform::Finish() {
  StopReadAhead(streams_[0]);
  StopReadAhead(streams_[1]);
  for (int i = 0; i < kWorkFiles; ++i) {
    WorkFile& file = work_files_[i];
    if (file.used && !file.memory) inner_.Close(file.inner);
    file = WorkFile();
  }
  if (!directory_.empty() && !keep_) {
    RemoveRunDirectory(directory_, names_);
    directory_.clear();
    directory_removed_ = true;
  }
}

}  // namespace checkjudge
