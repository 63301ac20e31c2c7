// The work file "output2.txt": storage of one 11-byte record per answer
// line (digit_string.h), written in answer order and then read by
// position. Writes are gathered into blocks; reads come through a small
// cache of blocks. It knows nothing of whose records they are: what it has
// to tell while it is written (a block of records on its way to the file, a
// full disk) it tells through the owner it is made with, and where the
// platform allows it, its blocks are written and told on threads beside
// the writing one (write_behind.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "chkio/failure.h"
#include "codecheck/digit_string.h"

namespace codecheck {

/// What the work file tells the one who writes it.
struct WorkFileOwner {
  /// Takes each block of `count` records, 11 bytes each, as it goes to the
  /// file, in order, up to FinishTelling; on a thread of its own while the
  /// blocks are written behind. nullptr: none, and no writing behind.
  void (*take_block)(const char* records, size_t count) = nullptr;
  /// Called when a write finds the disk full, while take_block runs on no
  /// block: true when it made room, and the rest is written once more.
  /// nullptr: a full disk fails the write.
  bool (*give_way)() = nullptr;
  /// Where a write that failed behind the writing counts.
  chkio::Location failed_behind_at = {0, 0};
};

/// Creates the work file, replacing an existing one, for reading and
/// writing; a symbolic link or non-regular file under the name fails with 5.
void CreateWorkFile(const char* name, const WorkFileOwner& owner = {});

/// Creates the work file under a temporary name beside `name`, for reading
/// and writing; InstallWorkFile gives it `name`. Until then the temporary
/// name is removed however the program ends, so a run that stops early
/// leaves an existing `name` as it was and no file of its own.
void CreateWorkFileFor(const char* name, const WorkFileOwner& owner);

/// Gives the work file made by CreateWorkFileFor its name, replacing a file
/// there; a name the checker may not create fails with 5 and stays as it is.
/// The file stays open.
void InstallWorkFile();

/// Writes the next record.
void WriteRecord(const DigitString& record);

/// The room for records left in the block being gathered: where the next
/// one goes, and in `*records` how many fit. The records are written there
/// as WriteRecord lays them out.
char* RecordRoom(size_t* records);

/// Keeps the first `count` records written at RecordRoom, and hands the
/// block over when it is full: to the file, or to the writing behind.
void KeepRecords(size_t count);

/// Whether a record's write failed, in place or behind the writing.
bool RecordWriteFailed();

/// Checks the records' writes at `where` (IoCheck), a failed write behind
/// the writing included.
void CheckRecordWrites(chkio::Location where);

/// Ends what the work file tells its owner's take_block: waits for the
/// blocks written behind (a failed write ends the run, where it counts),
/// then hands it the records gathered and not yet written, which go to the
/// file later, as they would have.
void FinishTelling();

/// Reads the record at `position`; fewer than 11 bytes fail with 100.
void ReadRecord(int32_t position, DigitString* record);

/// Reads `count` consecutive records from `position` on; fewer bytes than
/// that fail with 100.
void ReadRecords(int32_t position, int32_t count, DigitString* records);

/// Writes what is gathered and releases the file.
void CloseWorkFile();

/// Puts the work file in its start state, closed, without touching a file
/// a run before may have left open. A program calls it first.
void ResetWorkFile();

}  // namespace codecheck
