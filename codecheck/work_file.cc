// The work file's storage: the gathered block, the writing behind of the
// blocks its owner is told of, the cache of read blocks.
#include "codecheck/work_file.h"

#include <cstring>

#include "chkio/failure.h"
#include "chkio/platform.h"
#include "codecheck/write_behind.h"

namespace codecheck {
namespace {

using chkio::CurrentPlatform;
using chkio::FailureCode;
using chkio::StoreFailure;

constexpr size_t kWriteBlock = 64 * 1024 / kRecordSize * kRecordSize;
constexpr int32_t kCacheBlockRecords = 372;  // about 4 KiB
constexpr int kCacheBlocks = 16;
static_assert(kWriteBlock <= kBehindBlock);

struct CacheBlock {    // its records are g_blocks.cache's of its own place
  int32_t first = -1;  // position of the first record held, -1 when empty
  int32_t count = 0;
};

struct WorkFileState {  // the reading thread's (run_state.h)
  bool open = false;
  char temporary[chkio::kNameSize] = {};  // its name until installed, or ""
  char name[chkio::kNameSize] = {};       // the name it is made for
  chkio::Handle handle = -1;
  size_t gathered = 0;            // bytes written but not yet handed over
  WorkFileOwner owner;            // whom it tells, set while it is made
  bool may_write_behind = false;  // not tried yet for this file
  CacheBlock cache[kCacheBlocks];
};
// The blocks, apart and all 0 at the start: they take memory only once used.
struct {
  char write_buffer[kWriteBlock];
  DigitString cache[kCacheBlocks][kCacheBlockRecords];
} g_blocks = {};

WorkFileState g_file;

void Forget() {
  for (CacheBlock& block : g_file.cache) block.first = -1;
}

// A block of `size` bytes for the owner's take_block, on the thread that
// watches the blocks written behind.
void TellBlock(const char* block, size_t size) {
  g_file.owner.take_block(block, size / kRecordSize);
}

// Waits for the blocks written behind. A failed write came before anything
// the program met since, so with `may_report` it ends the run, where the
// owner said such a write counts.
void EndWriteBehind(bool may_report) {
  if (!WritingBehind()) return;
  chkio::BeforeProgramEnd(nullptr);
  FailureCode code = FinishWriteBehind();
  if (code != 0 && may_report) {
    chkio::PendingFailure = code;
    chkio::IoCheck(g_file.owner.failed_behind_at);
  }
}

// Takes a block of `size` bytes gathered, for an owner that is told of
// them: the owner takes its records, then, for a full block, the writing
// behind, which the first one starts where the platform allows it, takes
// the block and its telling to threads of their own. False when the block
// is to be written in place. The records are gathered in the one buffer,
// which stays in this thread's cache, and copied whole to the block that
// goes.
bool TookBlock(size_t size) {
  if (g_file.owner.take_block == nullptr) return false;
  if (g_file.may_write_behind && size == kWriteBlock) {
    g_file.may_write_behind = false;
    if (StartWriteBehind(g_file.handle, kWriteBlock, TellBlock, g_file.owner.give_way)) {
      chkio::BeforeProgramEnd(EndWriteBehind);
    }
  }
  if (WritingBehind() && size < kWriteBlock) EndWriteBehind(true);  // the blocks before go first
  if (!WritingBehind()) {
    g_file.owner.take_block(g_blocks.write_buffer, size / kRecordSize);
    return false;
  }
  WriteBehind(g_blocks.write_buffer);
  return true;
}

// Hands the gathered records to the file; a short write is a full disk.
void Flush() {
  size_t size = g_file.gathered;
  g_file.gathered = 0;
  if (size == 0) return;
  chkio::CheckInterrupt();
  if (TookBlock(size)) return;
  StoreFailure(chkio::WriteMakingRoom(CurrentPlatform(), g_file.handle, g_blocks.write_buffer, size,
                                      g_file.owner.give_way));
}

// False, with a failure stored, when no record operation may run.
bool Usable() {
  EndWriteBehind(true);
  if (!g_file.open) {
    StoreFailure(103);
    return false;
  }
  if (g_file.gathered > 0) Flush();
  return chkio::PendingFailure == 0;
}

// Makes the newly opened `handle` the work file, empty, told to `owner`.
void Begin(chkio::Handle handle, const WorkFileOwner& owner) {
  g_file.open = true;
  g_file.handle = handle;
  g_file.gathered = 0;
  g_file.owner = owner;
  g_file.may_write_behind = owner.take_block != nullptr;
  Forget();
}

// Removes the temporary name, at the program's end: a failed removal leaves
// a stray file and changes nothing else, so it is not reported.
void RemoveTemporary() {
  if (g_file.temporary[0] != '\0') CurrentPlatform().Remove(g_file.temporary);
  g_file.temporary[0] = '\0';
}

}  // namespace

void CreateWorkFileFor(const char* name, const WorkFileOwner& owner) {
  if (g_file.open) CloseWorkFile();
  chkio::Handle handle;
  std::strncpy(g_file.name, name, sizeof g_file.name - 1);
  FailureCode code = CurrentPlatform().CreateTemporary(name, &handle, g_file.temporary);
  if (code != 0) {
    g_file.temporary[0] = '\0';
    StoreFailure(code);
    return;
  }
  chkio::AtProgramEnd(RemoveTemporary);
  Begin(handle, owner);
}

void CreateWorkFile(const char* name, const WorkFileOwner& owner) {
  if (g_file.open) CloseWorkFile();
  chkio::Handle handle;
  FailureCode code = CurrentPlatform().Create(name, true, &handle);
  if (code != 0) {
    StoreFailure(code);
    return;
  }
  Begin(handle, owner);
}

void InstallWorkFile() {
  EndWriteBehind(true);
  if (!g_file.open || g_file.temporary[0] == '\0') {
    StoreFailure(103);
    return;
  }
  FailureCode code = CurrentPlatform().Replace(g_file.temporary, g_file.name);
  if (code != 0) {
    StoreFailure(code);
    return;
  }
  g_file.temporary[0] = '\0';
  chkio::AtProgramEnd(nullptr);
}

void WriteRecord(const DigitString& record) {
  if (!g_file.open) {
    StoreFailure(103);
    return;
  }
  PutRecord(g_blocks.write_buffer + g_file.gathered, record);
  g_file.gathered += kRecordSize;
  if (g_file.gathered == kWriteBlock) Flush();
}

char* RecordRoom(size_t* records) {
  *records = (kWriteBlock - g_file.gathered) / kRecordSize;
  return g_blocks.write_buffer + g_file.gathered;
}

void KeepRecords(size_t count) {
  g_file.gathered += count * kRecordSize;
  if (g_file.gathered == kWriteBlock) Flush();
}

bool RecordWriteFailed() { return chkio::PendingFailure != 0 || WriteBehindFailed(); }

void CheckRecordWrites(chkio::Location where) {
  if (WriteBehindFailed()) EndWriteBehind(true);
  chkio::IoCheck(where);
}

void FinishTelling() {
  EndWriteBehind(true);
  // The records gathered and not yet written: the owner takes them now,
  // and the block goes to the file later, as it would have.
  if (g_file.owner.take_block != nullptr) {
    g_file.owner.take_block(g_blocks.write_buffer, g_file.gathered / kRecordSize);
  }
  g_file.owner.take_block = nullptr;
}

void ReadRecords(int32_t position, int32_t count, DigitString* records) {
  if (!Usable()) return;
  if (position < 0 || count < 0) {
    StoreFailure(100);
    return;
  }
  size_t size = static_cast<size_t>(count) * kRecordSize;
  size_t got = 0;
  chkio::CheckInterrupt();
  FailureCode code =
      CurrentPlatform().ReadAt(g_file.handle, position * kRecordSize, records, size, &got);
  if (code == 0 && got < size) code = 100;
  StoreFailure(code);
}

void ReadRecord(int32_t position, DigitString* record) {
  if (!Usable()) return;
  if (position < 0) {
    StoreFailure(100);
    return;
  }
  int32_t first = position / kCacheBlockRecords * kCacheBlockRecords;
  CacheBlock& block = g_file.cache[(first / kCacheBlockRecords) % kCacheBlocks];
  DigitString* records = g_blocks.cache[(first / kCacheBlockRecords) % kCacheBlocks];
  if (block.first != first) {
    block.first = -1;
    chkio::CheckInterrupt();
    size_t got = 0;
    FailureCode code = CurrentPlatform().ReadAt(g_file.handle, first * kRecordSize, records,
                                                kCacheBlockRecords * sizeof *records, &got);
    if (code != 0) {
      StoreFailure(code);
      return;
    }
    block.first = first;
    block.count = static_cast<int32_t>(got / kRecordSize);
  }
  if (position - first >= block.count) {
    // Not in what the block's read delivered: the record's own read decides.
    ReadRecords(position, 1, record);
    return;
  }
  *record = records[position - first];
}

void ResetWorkFile() {
  FinishWriteBehind();
  g_file.owner = {};
  g_file.may_write_behind = false;
  g_file.open = false;
  g_file.temporary[0] = '\0';
  g_file.gathered = 0;
  Forget();
}

void CloseWorkFile() {
  EndWriteBehind(true);
  if (!g_file.open) {
    StoreFailure(103);
    return;
  }
  Flush();
  g_file.open = false;
  Forget();
  StoreFailure(CurrentPlatform().Close(g_file.handle));
}

}  // namespace codecheck
