// The answer's lines as records of the work file, during the first reading
// of output.txt (answer_lines.cc tells how the bytes go).
#pragma once

#include <cstddef>
#include <cstdint>

#include "chkio/failure.h"
#include "chkio/text_reader.h"
#include "codecheck/digit_string.h"

namespace codecheck {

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
/// (IoCheck): there a write that fails later, while the records are
/// written behind the reading, counts too.
void RecordLineAndFollowing(chkio::TextReader& reader, const chkio::TextReader::DigitLine& line,
                            DigitString& record, size_t length, int32_t* current,
                            int32_t* line_index, int32_t count, chkio::Location where);

}  // namespace codecheck
