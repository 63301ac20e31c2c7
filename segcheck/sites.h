// segcheck's sites: every statement of segcheck that checks for a failure,
// by name, and the one table of the locations that runtime-error messages
// print for them ("Runtime error CCC at XXXX:LLLL."). The locations are
// part of segcheck's results and never change; a new checking statement
// gets a site and a location of its own here.
#pragma once

#include <cstddef>

#include "chkio/failure.h"

namespace segcheck {

/// The checking statements, in the order a run meets them.
enum class Site {
  // The check of the segments (CheckSegments).
  kHeaderLine,        // "Test N" and the test number
  kOpenInput,         // input.txt opened
  kInputCount,        // its count line
  kInputSegment,      // each of its segment lines
  kCloseInput,        // input.txt closed
  kOpenAnswer,        // output.txt opened
  kAnswerCount,       // its count line
  kWrongCountLine,    // the line of a wrong count
  kAnswerSegment,     // each of its segment lines
  kWrongSegmentLine,  // the line of a segment not in the input
  kCloseAnswer,       // output.txt closed
  kIntersectsLine,    // the line of two segments that intersect
  kTestWord,          // the verdict's first word
  kNotWord,           // its "not"
  kPassedLine,        // its last word
  // The program (RunSegcheck).
  kNoTestNumber,   // the message of a missing test number, and the end
  kBadTestNumber,  // the message of a wrong one, and the end
  kEnd,            // the end after the verdict
  kSiteCount
};

/// The location of every site, in the order above, one line each.
// clang-format off
inline constexpr chkio::SiteLocation<Site> kSiteLocations[] = {
    {Site::kHeaderLine, {0x7BC6, 0x005C}},
    {Site::kOpenInput, {0x7BC6, 0x0061}},
    {Site::kInputCount, {0x7BC6, 0x0062}},
    {Site::kInputSegment, {0x7BC6, 0x0064}},
    {Site::kCloseInput, {0x7BC6, 0x0068}},
    {Site::kOpenAnswer, {0x7BC6, 0x006B}},
    {Site::kAnswerCount, {0x7BC6, 0x006C}},
    {Site::kWrongCountLine, {0x7BC6, 0x0071}},
    {Site::kAnswerSegment, {0x7BC6, 0x0074}},
    {Site::kWrongSegmentLine, {0x7BC6, 0x007A}},
    {Site::kCloseAnswer, {0x7BC6, 0x0083}},
    {Site::kIntersectsLine, {0x7BC6, 0x008D}},
    {Site::kTestWord, {0x7BC6, 0x0094}},
    {Site::kNotWord, {0x7BC6, 0x0099}},
    {Site::kPassedLine, {0x7BC6, 0x009D}},
    {Site::kNoTestNumber, {0xD624, 0x001E}},
    {Site::kBadTestNumber, {0xD624, 0x0021}},
    {Site::kEnd, {0xD624, 0x0024}},
};
// clang-format on
static_assert(chkio::ListsEverySiteInOrder(kSiteLocations), "one line per site, in order");

/// The location of `site`.
constexpr chkio::Location At(Site site) {
  return kSiteLocations[static_cast<size_t>(site)].location;
}

}  // namespace segcheck
