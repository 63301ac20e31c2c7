// The error lines of the search. A line of two records is made from their
// keys, in one statement; a record with a minus sign is no key, so its line
// is written from the record read back from the work file.
#include <cstring>

#include "chkio/digits.h"
#include "chkio/failure.h"
#include "chkio/report_writer.h"
#include "codecheck/padded_text.h"
#include "codecheck/search.h"
#include "codecheck/search_parts.h"
#include "codecheck/work_file.h"

namespace codecheck {
namespace {

using chkio::IoCheck;

constexpr std::string_view kMark = " --- ERROR --- ";

void AddError() { ErrorCount = chkio::WrappingAdd(ErrorCount, 1); }

// The statements of a negative record's line. Each helper checks where it
// is called, so every statement keeps a location of its own.

// The record at `position`, read again from the work file.
DigitString RecordAt(int32_t position, chkio::CallSite where = chkio::CallSite::Here()) {
  DigitString record;
  ReadRecord(position, &record);
  IoCheck(where);
  return record;
}

// Writes a record's text and a space, and ends the line.
void WriteRecordText(const DigitString& record,
                     chkio::CallSite where = chkio::CallSite::Here()) {
  chkio::WriteText(record.view());
  chkio::WriteChar(' ');
  chkio::EndLine();
  IoCheck(where);
}

void WriteErrorMark(chkio::CallSite where = chkio::CallSite::Here()) {
  chkio::WriteText(kMark);
  chkio::EndWrite();
  IoCheck(where);
}

}  // namespace
void PairLine(int length, uint64_t earlier, uint64_t later, char* out);  // below
// " --- ERROR --- ", the earlier, a space, the later, a space.
void ReportPair(int length, uint64_t earlier, uint64_t later) {
  size_t size = kMark.size() + 2 * static_cast<size_t>(length) + 4;  // with CR LF
  if (char* space = chkio::ReportSpace(size)) {  // the common case: in place
    PairLine(length, earlier, later, space);
    chkio::KeepReportSpace(size);
  } else {
    char line[kMark.size() + 2 * 11 + 2];
    PairLine(length, earlier, later, line);
    chkio::WriteText(std::string_view(line, size - 2));
    chkio::EndLine();
  }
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

// The error line of two records, CR LF included.
void PairLine(int length, uint64_t earlier, uint64_t later, char* out) {
  size_t size = static_cast<size_t>(length);
  std::memcpy(out, kMark.data(), kMark.size());
  char* at = out + kMark.size();
  DigitsText(earlier, length, at);
  at[size] = ' ';
  DigitsText(later, length, at + size + 1);
  std::memcpy(at + 2 * size + 1, " \r\n", 3);
}

}  // namespace codecheck
