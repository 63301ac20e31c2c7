// The error lines of the search. A line of two records is made from their
// keys, in one statement; a record with a minus sign is no key, so its line
// is written from the record read back from the work file.
#include <cstring>

#include "chkio/digits.h"
#include "chkio/failure.h"
#include "chkio/report_writer.h"
#include "codecheck/search.h"
#include "codecheck/search_parts.h"
#include "codecheck/work_file.h"

namespace codecheck {
namespace {

using chkio::IoCheck;

constexpr std::string_view kMark = " --- ERROR --- ";

void AddError() { ErrorCount = chkio::WrappingAdd(ErrorCount, 1); }

// The statements of a negative record's line (below). Each helper checks
// where it is called, so every statement keeps a location of its own.
DigitString RecordAt(int32_t position, chkio::CallSite where = chkio::CallSite::Here());
void WriteRecordText(const DigitString& record, chkio::CallSite where = chkio::CallSite::Here());
void WriteErrorMark(chkio::CallSite where = chkio::CallSite::Here());

// The line of two records of `Length` characters (below).
template <int Length>
void WritePairLine(uint64_t earlier, uint64_t later);

// Every length has a line of its own shape, its words stored whole.
void WritePairLineOf(int length, uint64_t earlier, uint64_t later) {
  switch (length) {
    case 1: return WritePairLine<1>(earlier, later);
    case 2: return WritePairLine<2>(earlier, later);
    case 3: return WritePairLine<3>(earlier, later);
    case 4: return WritePairLine<4>(earlier, later);
    case 5: return WritePairLine<5>(earlier, later);
    case 6: return WritePairLine<6>(earlier, later);
    case 7: return WritePairLine<7>(earlier, later);
    case 8: return WritePairLine<8>(earlier, later);
    case 9: return WritePairLine<9>(earlier, later);
    default: return WritePairLine<10>(earlier, later);
  }
}

// The checks below are places that runtime-error messages name, by the
// line of this file they stand on: the check of a pair's line (line 63)
// and the two statements of a negative record's line (lines 69 and 70).
// They stay on those lines; code added to this file goes below them, and
// what goes above them fits in the room that this note keeps.
//
// A pair's line is written in place while the line and its slack fit in
// the block held; the line that does not fit goes through the writer,
// which hands the full block over in the middle of it, as it hands over
// every block, so a failed delivery is met by this one check whichever
// way the line went.
}  // namespace
// " --- ERROR --- ", the earlier, a space, the later, a space.
void ReportPair(int length, uint64_t earlier, uint64_t later) {
  WritePairLineOf(length, earlier, later);
  IoCheck();
  AddError();
}

void ReportNegativeRecords(int32_t count) {
  for (int32_t position = 0; position < count; ++position) {
    WriteErrorMark();
    WriteRecordText(RecordAt(position));
    AddError();
  }
}

namespace {

// The record at `position`, read again from the work file.
DigitString RecordAt(int32_t position, chkio::CallSite where) {
  DigitString record;
  ReadRecord(position, &record);
  IoCheck(where);
  return record;
}

// Writes a record's text and a space, and ends the line.
void WriteRecordText(const DigitString& record, chkio::CallSite where) {
  chkio::WriteText(record.view());
  chkio::WriteChar(' ');
  chkio::EndLine();
  IoCheck(where);
}

void WriteErrorMark(chkio::CallSite where) {
  chkio::WriteText(kMark);
  chkio::EndWrite();
  IoCheck(where);
}

// The eight digits of `value` (below 10^8), leading zeros included, as the
// bytes of a little-endian word, the first digit lowest: the halves, then
// the quarters, then the digits split off in parallel lanes, each quotient
// a multiplication and a shift that is exact over its lane's range.
uint64_t DigitLanes(uint32_t value) {
  uint64_t lanes = value / 10000 | uint64_t{value % 10000} << 32;  // 2 x 0..9999
  uint64_t hundreds = (lanes * 10486 >> 20) & 0x0000007F0000007Fu;
  lanes = hundreds | (lanes - hundreds * 100) << 16;  // 4 x 0..99
  uint64_t tens = (lanes * 103 >> 10) & 0x000F000F000F000Fu;
  lanes = tens | (lanes - tens * 10) << 8;  // 8 x 0..9
  return lanes + 0x3030303030303030u;
}

void StoreWord(char* out, uint64_t word) { std::memcpy(out, &word, sizeof word); }

// The bytes a line may be written beyond its end: its words are stored whole.
constexpr size_t kLineSlack = 8;

// Writes the `Length` digits of a key (below 10^Length) at `out`, leading
// zeros included, and up to eight bytes behind them; gives their end.
template <int Length>
char* PutDigits(uint64_t key, char* out) {
  if constexpr (Length <= 8) {
    StoreWord(out, DigitLanes(static_cast<uint32_t>(key)) >> (8 * (8 - Length)));
  } else {
    uint32_t lead = static_cast<uint32_t>(key / 100000000);
    if constexpr (Length == 10) out[0] = static_cast<char>('0' + lead / 10);
    out[Length - 9] = static_cast<char>('0' + lead % 10);
    StoreWord(out + Length - 8, DigitLanes(static_cast<uint32_t>(key % 100000000)));
  }
  return out + Length;
}

// The line, CR LF included, and up to kLineSlack bytes behind it.
template <int Length>
void PutPairLine(uint64_t earlier, uint64_t later, char* out) {
  std::memcpy(out, kMark.data(), kMark.size());
  char* at = PutDigits<Length>(earlier, out + kMark.size());
  *at++ = ' ';
  at = PutDigits<Length>(later, at);
  std::memcpy(at, " \r\n", 4);  // the closing zero goes into the slack
}

// In place where the line and its slack fit in the block held; otherwise
// through the writer, which hands the block over when the line fills it.
template <int Length>
void WritePairLine(uint64_t earlier, uint64_t later) {
  constexpr size_t kSize = kMark.size() + 2 * Length + 4;
  if (char* space = chkio::ReportSpace(kSize + kLineSlack)) {
    PutPairLine<Length>(earlier, later, space);
    chkio::KeepReportSpace(kSize);
  } else {
    char line[kSize + kLineSlack];
    PutPairLine<Length>(earlier, later, line);
    chkio::WriteText(std::string_view(line, kSize - 2));
    chkio::EndLine();
  }
}

}  // namespace
}  // namespace codecheck
