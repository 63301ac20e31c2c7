// The readings of the answer, output.txt: the first one, line by line, that
// answers the count, increase and length checks and makes the records of
// the work file, and the second one that makes them again where the work
// file must be made in place. The one place that reads the answer
// (answer_lines.cc tells how its bytes go).
#pragma once

#include <cstddef>
#include <cstdint>

#include "chkio/failure.h"
#include "chkio/platform.h"
#include "chkio/text_reader.h"
#include "codecheck/digit_string.h"

namespace codecheck {

/// What the first reading found.
struct FirstReading {
  int32_t line_count = 0;  // the lines read, counted as the checks count them
  bool increasing = true;  // each number above the one before
  int32_t last = 0;        // the last number, 0 when there is no line
  int32_t negatives = 0;   // records with a minus sign
  /// A failure to make the work file, kept for FinishWorkFile; the run went
  /// on without records.
  chkio::FailureCode work_file_failure = 0;
};

/// The first reading of the answer through `reader`, open at its start,
/// to its end, which closes it. With `recording`, the work file is made
/// under a temporary name beside "output2.txt", and while the numbers
/// increase, each of the first `required_count` lines gets its record at
/// `record_length` characters, which the watch takes block by block;
/// `record` ends as the last record made.
FirstReading ReadAnswer(chkio::TextReader& reader, int32_t required_count, size_t record_length,
                        bool recording, DigitString& record);

/// Once the first three checks have passed: gives the work file of the
/// first reading its name. Where that reading could not make it because
/// the directory takes no new name (5, 150), makes the work file the first
/// way instead: the name itself, replaced in place, with the records of the
/// `count` answer lines made again by a second reading through `reader`, at
/// `record_length` characters, each seen by the watch; `*negatives` counts
/// the negative ones. Any other failure to make it ends the run with its
/// code, where the work file was made.
void FinishWorkFile(chkio::TextReader& reader, const FirstReading& first, int32_t count,
                    size_t record_length, DigitString& record, int32_t* negatives);

/// Makes the record of the answer line just read, `line` as the reader
/// took it whole (or none) and `*current` its value, at `length`
/// characters (AssignRecord), and writes it. When that value is not
/// negative, then also takes from `reader` the common lines right after it
/// that lie whole in its block and would be recorded the same way (one to
/// `length` digits and CR LF, each number above the one before, each index
/// below `count`; ten digits only up to the largest whole number, as
/// ReadNumber reads them) and writes their records; the last one is left
/// in `record`, as the line just read: `*current` and `*line_index` then
/// tell of it. Stops at the first write that fails, and checks at `where`
/// (IoCheck); a write that fails later, behind the reading, counts where
/// the work file's owner said.
void RecordLineAndFollowing(chkio::TextReader& reader, const chkio::TextReader::DigitLine& line,
                            DigitString& record, size_t length, int32_t* current,
                            int32_t* line_index, int32_t count, chkio::Location where);

}  // namespace codecheck
