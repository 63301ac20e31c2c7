// The one report sink of a program: standard output from the start, or a
// file the program creates. Text is held and handed over in blocks, or
// delivered at each line end when the destination is a character device.
#pragma once

#include <cstdint>
#include <string_view>

#include "chkio/platform.h"

namespace chkio {

/// Size of a block of held report text.
inline constexpr size_t kReportBlockSize = 64 * 1024;

/// Makes a newly created (or emptied) file `name` the report destination,
/// with held delivery. Text held for the previous destination is delivered
/// first; standard output stays open.
void CreateReport(const char* name);

/// Writes `text` right-aligned in `width`.
void WriteText(std::string_view text, int16_t width = 0);

/// Writes one byte right-aligned in `width`.
void WriteChar(char c, int16_t width = 0);

/// Writes the decimal text of `value` right-aligned in `width`.
void WriteInteger(int32_t value, int16_t width = 0);

/// Writes `value` in fixed-point notation with `decimals` decimals,
/// right-aligned in `width`.
void WriteReal(long double value, int16_t width, int16_t decimals);

/// Ends the line with CR LF; delivers the text when delivery is immediate.
void EndLine();

/// Room for the next `size` bytes of the report, to be written in place
/// and then kept with KeepReportSpace(size), for a short text written
/// whole. nullptr, with nothing done, where the text is to go through
/// WriteText instead: when nothing may be written, when the report goes to
/// a terminal, or when the bytes would fill the block held.
char* ReportSpace(size_t size);
void KeepReportSpace(size_t size);

/// Ends a group of writes; delivers the text when delivery is immediate.
void EndWrite();

/// Delivers all held text, even while a failure is pending, and releases a
/// file destination; the report is closed afterwards. Returns the failure of
/// this delivery or release (0 when none), without storing it.
FailureCode CloseReport();

/// Puts the report back in its start state: open on standard output, with
/// delivery decided by what standard output is. Used at program start.
void ResetReport();

}  // namespace chkio
