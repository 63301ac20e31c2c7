#include "codecheck/work_file.h"

#include <cstring>

#include "chkio/failure.h"
#include "chkio/platform.h"
#include "codecheck/padded_text.h"
#include "codecheck/watch.h"
#include "codecheck/write_behind.h"

namespace codecheck {
namespace {

using chkio::CurrentPlatform;
using chkio::FailureCode;
using chkio::StoreFailure;

constexpr size_t kWriteBlock = 64 * 1024 / kRecordSize * kRecordSize;
constexpr int32_t kCacheBlockRecords = 372;  // about 4 KiB
constexpr int kCacheBlocks = 16;

struct CacheBlock {  // its records are g_blocks.cache's of its own place
  int32_t first = -1;  // position of the first record held, -1 when empty
  int32_t count = 0;
};

struct WorkFileState {  // the reading thread's (run_state.h)
  bool open = false;
  FailureCode postponed = 0;         // a failure to make it, for later
  chkio::CallSite postponed_at = {};  // where it counts
  char temporary[chkio::kNameSize] = {};  // its name until installed, or ""
  char name[chkio::kNameSize] = {};       // the name it is made for
  chkio::Handle handle = -1;
  size_t gathered = 0;  // bytes written but not yet handed over
  bool reading = false;           // in the first reading, whose records the watch takes
  bool may_write_behind = false;  // not tried yet for this file
  chkio::CallSite behind_at = {};  // where a failed write behind counts
  CacheBlock cache[kCacheBlocks];
};
// The blocks, apart and all 0 at the start: they take memory only once used.
struct { char write_buffer[kWriteBlock];
         DigitString cache[kCacheBlocks][kCacheBlockRecords]; } g_blocks = {};

WorkFileState g_file;

bool TookBlock(size_t size);  // the first reading's blocks (see there)
void EndWriteBehind(bool may_report);
void Forget();
FailureCode WriteRest(size_t put, size_t size);

// Hands the gathered records to the file; a short write is a full disk.
void Flush() {
  size_t size = g_file.gathered;
  g_file.gathered = 0;
  if (size == 0) return;
  chkio::CheckInterrupt();
  if (TookBlock(size)) return;
  size_t put = 0;
  FailureCode code = CurrentPlatform().Write(g_file.handle, g_blocks.write_buffer, size, &put);
  if (code == 0 && put < size) code = 101;
  if (code == 101 && GiveWayToWorkFile()) code = WriteRest(put, size);  // room made
  StoreFailure(code);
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

// Makes the newly opened `handle` the work file, empty: for the first reading or another.
void Begin(chkio::Handle handle, bool first_reading) {
  g_file.open = true;
  g_file.handle = handle;
  g_file.gathered = 0;
  g_file.reading = first_reading;
  g_file.may_write_behind = first_reading;
  Forget();
  // The watch's scratch file last, so that it takes no descriptor the answer or this one needs.
  if (first_reading) OpenWatchScratch();
}

// Removes the temporary name at the program's end; a failed removal leaves a stray file alone.
void RemoveTemporary() {
  if (g_file.temporary[0] != '\0') CurrentPlatform().Remove(g_file.temporary);
  g_file.temporary[0] = '\0';
}

}  // namespace

void CreateWorkFileFor(const char* name) {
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
  Begin(handle, true);
}

bool PostponeWorkFileFailure(chkio::CallSite where) {
  g_file.postponed = chkio::PendingFailure;
  g_file.postponed_at = where;
  chkio::PendingFailure = 0;
  chkio::IoCheck(where);  // an interrupt
  return g_file.postponed == 0;
}

void FinishWorkFile(chkio::TextReader& reader, int32_t count, size_t record_length,
                    DigitString& record, int32_t* negatives) {
  FailureCode postponed = g_file.postponed;
  g_file.postponed = 0;
  if (postponed == 0) return InstallWorkFile();
  if (postponed != 5 && postponed != 150) chkio::RunErrorStop(postponed, g_file.postponed_at);
  CreateWorkFile(g_file.name);
  chkio::IoCheck(g_file.postponed_at);
  reader.Open("output.txt");
  chkio::IoCheck();
  StartWatch(static_cast<int>(record_length));
  for (int32_t k = 0; k < count; ++k) {
    chkio::TextReader::DigitLine line;
    int32_t value = 0;
    if (reader.ReadDigitLine(&line)) {
      value = line.value;
    } else {
      value = reader.ReadNumber();  // the lines were all read once already
      reader.SkipLine();
      chkio::IoCheck();
    }
    // The record as the first reading made it: the lines read as they were
    // read then, so the work file made in place holds the records the one
    // made under a temporary name would have held.
    AssignRecord(record, line.digits, line.count, value,
                 static_cast<uint8_t>(record_length));
    WriteRecord(record);
    chkio::IoCheck();
    if (value < 0) ++*negatives;
    WatchRecord(record);
  }
  reader.Close();
  chkio::IoCheck();
}

namespace {

static_assert(kWriteBlock <= kBehindBlock);

void Forget() {
  for (CacheBlock& block : g_file.cache) block.first = -1;
}

// Writes the gathered bytes from `put` on, to `size`, after a full disk.
FailureCode WriteRest(size_t put, size_t size) {
  size_t more = 0;
  FailureCode code =
      CurrentPlatform().Write(g_file.handle, g_blocks.write_buffer + put, size - put, &more);
  return code == 0 && put + more < size ? 101 : code;
}

// The watch of a block's records (WatchRecord on each, in order).
void WatchBlock(const char* block, size_t size) { WatchRecords(block, size / kRecordSize); }

// Takes a block of the first reading, `size` bytes gathered: the watch
// takes its records, then, for a full block, the writing behind, which the
// first one starts where the platform allows it, takes the block and its
// watch to a thread of their own. False when the block is to be written in
// place. The records are gathered in the one buffer, which stays in this
// thread's cache, and copied whole to the block that goes.
bool TookBlock(size_t size) {
  if (!g_file.reading) return false;
  if (g_file.may_write_behind && size == kWriteBlock) {
    g_file.may_write_behind = false;
    if (StartWriteBehind(g_file.handle, kWriteBlock, WatchBlock, GiveWayToWorkFile)) {
      chkio::BeforeProgramEnd(EndWriteBehind);
    }
  }
  if (WritingBehind() && size < kWriteBlock) EndWriteBehind(true);  // the blocks before go first
  if (!WritingBehind()) {
    WatchBlock(g_blocks.write_buffer, size);
    return false;
  }
  WriteBehind(g_blocks.write_buffer);
  return true;
}

// Waits for the blocks written behind. A failed write came before anything
// the program met since, so with `may_report` it ends the run, where the
// record that filled its block was written.
void EndWriteBehind(bool may_report) {
  if (!WritingBehind()) return;
  chkio::BeforeProgramEnd(nullptr);
  FailureCode code = FinishWriteBehind();
  if (code != 0 && may_report) {
    chkio::PendingFailure = code;
    chkio::IoCheck(g_file.behind_at);
  }
}

}  // namespace

void CreateWorkFile(const char* name) {
  if (g_file.open) CloseWorkFile();
  chkio::Handle handle;
  FailureCode code = CurrentPlatform().Create(name, true, &handle);
  if (code != 0) {
    StoreFailure(code);
    return;
  }
  Begin(handle, false);
}

void FinishReading(chkio::TextReader& reader) {
  EndWriteBehind(true);
  // The records gathered and not yet written: the watch takes them now,
  // and the block goes to the file later, as it would have.
  if (g_file.reading) WatchBlock(g_blocks.write_buffer, g_file.gathered);
  g_file.reading = false;
  reader.Close();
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
  // Copied in the pieces it was just written in (the length, then the text
  // as words), so each load takes its bytes from one store.
  char* at = g_blocks.write_buffer + g_file.gathered;
  at[0] = static_cast<char>(record.length);
  std::memcpy(at + 1, record.text, 8);
  std::memcpy(at + 9, record.text + 8, 2);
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

void CountRecordWritesAt(chkio::CallSite where) { g_file.behind_at = where; }

void CheckRecordWrites(chkio::CallSite where) {
  if (WriteBehindFailed()) EndWriteBehind(true);
  chkio::IoCheck(where);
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
  FailureCode code = CurrentPlatform().ReadAt(
      g_file.handle, position * kRecordSize, records, size, &got);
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
    FailureCode code = CurrentPlatform().ReadAt(
        g_file.handle, first * kRecordSize, records,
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
  g_file.reading = false;
  g_file.may_write_behind = false;
  g_file.open = false;
  g_file.postponed = 0;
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
