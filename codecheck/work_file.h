// The work file "output2.txt": one 11-byte DigitString record per answer
// line, written in answer order and then read by position: storage that
// takes the records a block at a time (their lines are answer_lines.h's).
// Writes are gathered into blocks; reads come through a small cache of
// blocks. The blocks of the first reading go to the watch (watch.h) as they
// go to the file, and where the platform allows it both happen on threads
// beside the reading (write_behind.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "chkio/failure.h"
#include "chkio/text_reader.h"
#include "codecheck/digit_string.h"

namespace codecheck {

/// Bytes of one record.
inline constexpr int64_t kRecordSize = 11;

/// Creates the work file, replacing an existing one, for reading and
/// writing; a symbolic link or non-regular file under the name fails with 5.
void CreateWorkFile(const char* name);

/// Creates the work file under a temporary name beside `name`, for reading
/// and writing; InstallWorkFile gives it `name`. Until then the temporary
/// name is removed however the program ends, so a run that stops early
/// leaves an existing `name` as it was and no file of its own.
void CreateWorkFileFor(const char* name);

/// Gives the work file made by CreateWorkFileFor its name, replacing a file
/// there; a name the checker may not create fails with 5 and stays as it is.
/// The file stays open.
void InstallWorkFile();

/// Takes a failure of CreateWorkFileFor for later, at `where`, where the
/// work file is made in the order of the checks: the run goes on without
/// records, and only an interrupt ends it here. False when the work file
/// could not be made.
bool PostponeWorkFileFailure(chkio::Location where);

/// Once the first three checks have passed: gives the work file made by
/// CreateWorkFileFor its name. Where that failed because the directory
/// takes no new name (5, 150), makes the work file the first way instead:
/// the name itself, replaced in place, with the records of the `count`
/// answer lines read anew through `reader`, at `record_length` characters,
/// each seen by the watch; `negatives` counts the negative ones. Any other
/// such failure ends the run with its code, at its place.
void FinishWorkFile(chkio::TextReader& reader, int32_t count, size_t record_length,
                    DigitString& record, int32_t* negatives);

/// Writes the next record.
void WriteRecord(const DigitString& record);

/// The room for records left in the block being gathered: where the next
/// one goes, and in `*records` how many fit. The records are written there
/// as WriteRecord lays them out.
char* RecordRoom(size_t* records);

/// Keeps the first `count` records written at RecordRoom, and hands the
/// block over when it is full: to the file, or to the writing behind.
void KeepRecords(size_t count);

/// Whether a record's write failed, in place or behind the reading.
bool RecordWriteFailed();

/// Where a failed write behind the reading counts from now on.
void CountRecordWritesAt(chkio::Location where);

/// Checks the records' writes at `where` (IoCheck), a failed write behind
/// the reading included.
void CheckRecordWrites(chkio::Location where);

/// Ends the reading that wrote the work file's records: waits for the
/// records written behind it (a failed write ends the run, where it counts)
/// and closes `reader`.
void FinishReading(chkio::TextReader& reader);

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
