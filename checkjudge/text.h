// The texts checkjudge writes for a judge: the report in UTF-8, any text of
// the judge's side made printable, and a line cut to fit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace checkjudge {

/// Code page 866 text as UTF-8 with LF line ends; the bell byte is dropped.
std::string Cp866ToUtf8(std::string_view text);

/// What ends a line that was cut to fit.
inline constexpr std::string_view kCutMark = " [cut]";

/// `text` with every control byte but tab (line ends too, so that no
/// judge-side text splits a line) and every byte of no valid UTF-8 character
/// written as "\xNN", and a backslash as two, so a message is valid UTF-8,
/// fits in XML and reads back the same whatever a path holds.
std::string Printable(std::string_view text);

/// A printable line (as Printable gives it) of at most `limit` bytes: a
/// longer one is cut between two characters or escapes and ends with
/// kCutMark.
std::string FitLine(std::string_view line, size_t limit);

/// A report line (code page 866, without its end; bells dropped) as a
/// printable line of at most `limit` bytes.
std::string ReportLine(std::string_view cp866, size_t limit);

}  // namespace checkjudge
