// codecheck's sites: every statement of codecheck that checks for a
// failure, by name, and the one table of the locations that runtime-error
// messages print for them ("Runtime error CCC at XXXX:LLLL."). The
// locations are part of codecheck's results and never change; a new
// checking statement gets a site and a location of its own here.
#pragma once

#include <cstddef>

#include "chkio/failure.h"

namespace codecheck {

/// The checking statements, in the order a run meets them.
enum class Site {
  // The checks in their order (RunCodecheck), the first reading of the
  // answer among them (ReadAnswer).
  kCreateReport,      // res.txt created
  kOpenInput,         // input.txt opened
  kRequiredCount,     // its number N
  kCloseInput,        // input.txt closed
  kOpenAnswer,        // output.txt opened
  kMakeWorkFile,      // the work file made under a temporary name
  kAnswerEnd,         // the test for the answer's end
  kAnswerLine,        // an answer line read the reader's general way
  kWriteRecords,      // the records' writes, behind the reading too
  kFinishReading,     // the reading ended, output.txt closed
  kCountDiffersLine,  // the count check's lines and ends
  kCountDiffersEnd,
  kCountMatchesLine,
  kNotIncreasingLine,  // the increase check's
  kNotIncreasingEnd,
  kIncreasingLine,
  kNotOptimalLine,  // the length check's
  kLengthsLine,
  kNotOptimalEnd,
  kFinishWorkFile,  // the work file given its name, or made in place
  kCloseWorkFile,   // the work file closed after the search
  kErrorCountLine,  // the verdict's lines and ends
  kErrorsEnd,
  kNoCoincidencesLine,
  kTimeLine,
  kPassedEnd,
  // The work file made in place, where the directory takes no new name:
  // the answer's second reading (FinishWorkFile).
  kReopenAnswer,      // output.txt opened again
  kRereadLine,        // a line read the reader's general way
  kRewriteRecord,     // a record written
  kCloseAnswerAgain,  // output.txt closed
  // The search through the work file.
  kRangeFirstRecord,   // the first record of a range (CheckRange)
  kFileKey,            // a record read for its key
  kLoadRecords,        // records read into memory
  kFirstDepthRecords,  // records read for the watch of the first depths
  // The error lines.
  kPairLine,        // the line of two records
  kErrorMark,       // a negative record's mark
  kNegativeRecord,  // its record, read back and written
  kSiteCount
};

/// The location of every site, in the order above, one line each.
// clang-format off
inline constexpr chkio::SiteLocation<Site> kSiteLocations[] = {
    {Site::kCreateReport, {0x7DA4, 0x0045}},
    {Site::kOpenInput, {0x7DA4, 0x0049}},
    {Site::kRequiredCount, {0x7DA4, 0x004A}},
    {Site::kCloseInput, {0x7DA4, 0x004C}},
    {Site::kOpenAnswer, {0x7DA4, 0x0061}},
    {Site::kMakeWorkFile, {0x7DA4, 0x0064}},
    {Site::kAnswerEnd, {0x7DA4, 0x0070}},
    {Site::kAnswerLine, {0x7DA4, 0x0072}},
    {Site::kWriteRecords, {0x7DA4, 0x007C}},
    {Site::kFinishReading, {0x7DA4, 0x0084}},
    {Site::kCountDiffersLine, {0x7DA4, 0x0086}},
    {Site::kCountDiffersEnd, {0x7DA4, 0x0087}},
    {Site::kCountMatchesLine, {0x7DA4, 0x0089}},
    {Site::kNotIncreasingLine, {0x7DA4, 0x008D}},
    {Site::kNotIncreasingEnd, {0x7DA4, 0x008E}},
    {Site::kIncreasingLine, {0x7DA4, 0x0090}},
    {Site::kNotOptimalLine, {0x7DA4, 0x0097}},
    {Site::kLengthsLine, {0x7DA4, 0x009C}},
    {Site::kNotOptimalEnd, {0x7DA4, 0x009D}},
    {Site::kFinishWorkFile, {0x7DA4, 0x00A2}},
    {Site::kCloseWorkFile, {0x7DA4, 0x00AF}},
    {Site::kErrorCountLine, {0x7DA4, 0x00B6}},
    {Site::kErrorsEnd, {0x7DA4, 0x00B7}},
    {Site::kNoCoincidencesLine, {0x7DA4, 0x00B9}},
    {Site::kTimeLine, {0x7DA4, 0x00BD}},
    {Site::kPassedEnd, {0x7DA4, 0x00BE}},
    {Site::kReopenAnswer, {0xDB95, 0x007F}},
    {Site::kRereadLine, {0xDB95, 0x0089}},
    {Site::kRewriteRecord, {0xDB95, 0x0091}},
    {Site::kCloseAnswerAgain, {0xDB95, 0x0096}},
    {Site::kRangeFirstRecord, {0x0E6D, 0x0046}},
    {Site::kFileKey, {0x287B, 0x0016}},
    {Site::kLoadRecords, {0x287B, 0x002F}},
    {Site::kFirstDepthRecords, {0x287B, 0x00B0}},
    {Site::kPairLine, {0x9461, 0x003F}},
    {Site::kErrorMark, {0x9461, 0x0045}},
    {Site::kNegativeRecord, {0x9461, 0x0046}},
};
// clang-format on
static_assert(chkio::ListsEverySiteInOrder(kSiteLocations), "one line per site, in order");

/// The location of `site`.
constexpr chkio::Location At(Site site) {
  return kSiteLocations[static_cast<size_t>(site)].location;
}

}  // namespace codecheck
