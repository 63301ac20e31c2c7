// The readings of the answer, and its lines as records: the one place
// that takes them in bulk from the reader's block, by the reading rules of
// chkio's reader (TextReader::DigitLineAt), compares them by their texts,
// and gives each its record for the work file, which stores the records a
// block at a time.
//
// The bytes go: the reader's block (TextReader::Ahead) -> TakeFollowing,
// line by line (FullLengthLine, ShortByOneLine, DigitLineAt) -> the record,
// written in the work file's block (RecordRoom, KeepRecords) -> the watch
// of each block (WatchRecords, the work file's owner), on the reading
// thread or the watching one.
#include "codecheck/answer_lines.h"

#include <cstring>

#include "chkio/digits.h"
#include "codecheck/padded_text.h"
#include "codecheck/sites.h"
#include "codecheck/watch.h"
#include "codecheck/work_file.h"

namespace codecheck {
namespace {

// The bytes of a text of `Length` characters that a record's first word
// holds.
template <int Length>
constexpr uint64_t kFirstWordMask = Length >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * Length)) - 1;

// Whether a common line of `Count` digits begins at `at`: the digits, CR LF.
template <int Count>
bool IsDigitLine(const unsigned char* at) {
  uint16_t line_end;
  std::memcpy(&line_end, at + Count, 2);
  return line_end == 0x0A0D && chkio::AllDigits<Count>(at);
}

// The text of a common line of `Length` digits at `at`, which needs no
// padding, in `*low` and, for more than eight, `*high`, as DigitLineAt
// would take it (ten digits as ReadNumber and SkipLine read them, which the
// caller checks against the largest whole number). False for any other line.
template <int Length>
bool FullLengthLine(const unsigned char* at, uint64_t* low, uint64_t* high) {
  if (!IsDigitLine<Length>(at)) return false;
  std::memcpy(low, at, 8);
  *high = 0;
  if constexpr (Length > 8) std::memcpy(high, at + 8, Length - 8);
  return true;
}

// The same for a common line of `Length - 1` digits, which takes one "0"
// in front: the text is the digits as they stand, one byte on.
template <int Length>
bool ShortByOneLine(const unsigned char* at, uint64_t* low, uint64_t* high) {
  if constexpr (Length < 2) {
    return false;
  } else {
    if (!IsDigitLine<Length - 1>(at)) return false;
    uint64_t first;
    uint16_t rest;
    std::memcpy(&first, at, 8);
    std::memcpy(&rest, at + 7, 2);
    *low = first << 8 | '0';  // the first byte of the text is the lowest
    *high = rest;
    return true;
  }
}

// A record's text of `Length` digits (its first eight characters in `low`,
// the others in `high`), as two numbers whose order is the texts' order,
// the first character highest. For texts of digits of one length that is
// the numbers' order, so the lines' values need not be made.
template <int Length>
struct TextOrder {
  uint64_t first;
  uint32_t rest;
  TextOrder(uint64_t low, uint64_t high) {
    first = Swapped(low & kFirstWordMask<Length>);
    rest = Length == 10  ? static_cast<uint32_t>((high & 0xFF) << 8 | (high >> 8 & 0xFF))
           : Length == 9 ? static_cast<uint32_t>(high & 0xFF)
                         : 0;
  }
  bool operator>(const TextOrder& other) const {
    return first != other.first ? first > other.first : rest > other.rest;
  }
  static uint64_t Swapped(uint64_t word) {
#if defined(__GNUC__)
    return __builtin_bswap64(word);
#else
    uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped = swapped << 8 | (word >> (8 * i) & 0xFF);
    return swapped;
#endif
  }
};

// TakeFollowing for records of `Length` characters.
template <int Length>
void TakeFollowingOf(chkio::TextReader& reader, DigitString& record, int32_t* current,
                     int32_t* line_index, int32_t count) {
  // The lines are compared with the one before by their texts, which needs
  // the record before to be a text of the length (a number of more digits
  // is above every line taken here, so none would be).
  if (record.length != Length) return;
  // The bytes after the characters stay as the record has them, in every
  // record of the run.
  uint64_t beyond_low;
  uint16_t beyond_high;
  record.Words(&beyond_low, &beyond_high);
  static constexpr char kLargest[] = "2147483647";  // the largest whole number
  uint64_t largest_low;
  uint16_t largest_high;
  std::memcpy(&largest_low, kLargest, 8);
  std::memcpy(&largest_high, kLargest + 8, 2);
  const TextOrder<Length> largest(largest_low, largest_high);
  TextOrder<Length> previous(beyond_low, beyond_high);
  bool took = false;
  int32_t index = *line_index;
  uint64_t text_low = 0;
  uint16_t text_high = 0;
  for (;;) {
    size_t available = 0;
    const unsigned char* at = reader.Ahead(&available);
    // The lines that fit in the work file block's room, and no line at or
    // beyond the count's index.
    size_t room = 0;
    char* out = RecordRoom(&room);
    size_t lines_left = static_cast<size_t>(count - 1 - index);
    size_t limit = room < lines_left ? room : lines_left;
    size_t taken = 0;
    size_t used = 0;
    // A line is taken as ReadDigitLine takes it, 16 bytes readable from
    // its start.
    for (; taken < limit && available - used >= 16; ++taken) {
      uint64_t low;
      uint64_t high;
      int digits = Length;
      if (FullLengthLine<Length>(at + used, &low, &high)) {
        if (Length == 10 && TextOrder<Length>(low, high) > largest) break;
      } else if (ShortByOneLine<Length>(at + used, &low, &high)) {
        digits = Length - 1;
      } else {
        chkio::TextReader::DigitLine line;
        if (!chkio::TextReader::DigitLineAt(at + used, &line) || line.count > Length) break;
        uint64_t a;
        uint64_t b;
        std::memcpy(&a, line.digits, 8);
        std::memcpy(&b, line.digits + 8, 8);
        PaddedDigitWords(a, b, Length - line.count, &low, &high);
        digits = line.count;
      }
      TextOrder<Length> order(low, high);
      if (!(order > previous)) break;
      previous = order;
      RecordWords(Length, low, high, beyond_low, beyond_high, &text_low, &text_high);
      PutRecord(out + taken * kRecordSize, Length, text_low, text_high);
      used += static_cast<size_t>(digits) + 2;
    }
    if (taken == 0) break;
    took = true;
    index += static_cast<int32_t>(taken);
    reader.Consume(used);
    KeepRecords(taken);
    if (RecordWriteFailed()) break;
  }
  if (!took) return;
  record.SetWords(Length, text_low, text_high);
  uint64_t value = 0;
  chkio::FixedDigits<Length>(reinterpret_cast<const unsigned char*>(record.text), &value);
  *current = static_cast<int32_t>(value);
  *line_index = index;
}

// The lines after the one just read, taken as records of `length`
// characters (1 to 10).
void TakeFollowing(chkio::TextReader& reader, DigitString& record, size_t length, int32_t* current,
                   int32_t* line_index, int32_t count) {
  switch (length) {
    case 1:
      return TakeFollowingOf<1>(reader, record, current, line_index, count);
    case 2:
      return TakeFollowingOf<2>(reader, record, current, line_index, count);
    case 3:
      return TakeFollowingOf<3>(reader, record, current, line_index, count);
    case 4:
      return TakeFollowingOf<4>(reader, record, current, line_index, count);
    case 5:
      return TakeFollowingOf<5>(reader, record, current, line_index, count);
    case 6:
      return TakeFollowingOf<6>(reader, record, current, line_index, count);
    case 7:
      return TakeFollowingOf<7>(reader, record, current, line_index, count);
    case 8:
      return TakeFollowingOf<8>(reader, record, current, line_index, count);
    case 9:
      return TakeFollowingOf<9>(reader, record, current, line_index, count);
    case 10:
      return TakeFollowingOf<10>(reader, record, current, line_index, count);
  }
}

}  // namespace

void RecordLineAndFollowing(chkio::TextReader& reader, const chkio::TextReader::DigitLine& line,
                            DigitString& record, size_t length, int32_t* current,
                            int32_t* line_index, int32_t count, chkio::Location where) {
  AssignRecord(record, line.digits, line.count, *current, static_cast<uint8_t>(length));
  WriteRecord(record);
  if (*current >= 0 && length >= 1 && length <= 10 && !RecordWriteFailed()) {
    TakeFollowing(reader, record, length, current, line_index, count);
  }
  CheckRecordWrites(where);
}

namespace {

// An answer line read the reader's general way: its number, then the rest
// of the line.
int32_t ReadAnswerLine(chkio::TextReader& reader, Site site) {
  int32_t value = reader.ReadNumber();
  reader.SkipLine();
  chkio::IoCheck(At(site));
  return value;
}

}  // namespace

FirstReading ReadAnswer(chkio::TextReader& reader, int32_t required_count, size_t record_length,
                        bool recording, DigitString& record) {
  FirstReading first;
  if (recording) {
    // The watch takes each block of records as it goes to the file; its
    // scratch file is opened last, so that it takes no descriptor the
    // answer or the work file needs. A failure to make the work file
    // counts later (FinishWorkFile); here only an interrupt ends the run.
    CreateWorkFileFor("output2.txt",
                      WorkFileOwner{WatchRecords, GiveWayToWorkFile, At(Site::kWriteRecords)});
    if (chkio::PendingFailure == 0) OpenWatchScratch();
    first.work_file_failure = chkio::PendingFailure;
    chkio::PendingFailure = 0;
    chkio::IoCheck(At(Site::kMakeWorkFile));
    recording = first.work_file_failure == 0;
  }
  int32_t previous = 0;
  for (;;) {
    chkio::TextReader::DigitLine line;
    int32_t current = 0;
    if (reader.ReadDigitLine(&line)) {  // the common line, taken whole
      current = line.value;
    } else {
      // Any other line, or the end of the answer: the reader's general way.
      bool at_end = reader.AtEnd();
      chkio::IoCheck(At(Site::kAnswerEnd));
      if (at_end) break;
      current = ReadAnswerLine(reader, Site::kAnswerLine);
    }
    if (first.line_count > 0 && previous >= current) first.increasing = false;
    if (recording && first.increasing && first.line_count < required_count) {
      // The line's record, made from its digits as the reader took them or
      // else from its value, and the records of the common lines right
      // after it, taken from the reader's block in bulk; the work file
      // stores them a block at a time. A failed write counts here, also
      // one behind the reading.
      RecordLineAndFollowing(reader, line, record, record_length, &current, &first.line_count,
                             required_count, At(Site::kWriteRecords));
      if (current < 0) ++first.negatives;
    }
    previous = current;
    first.line_count = chkio::WrappingAdd(first.line_count, 1);
  }
  first.last = previous;
  FinishTelling();
  reader.Close();
  chkio::IoCheck(At(Site::kFinishReading));
  return first;
}

void FinishWorkFile(chkio::TextReader& reader, const FirstReading& first, int32_t count,
                    size_t record_length, DigitString& record, int32_t* negatives) {
  const chkio::FailureCode failure = first.work_file_failure;
  if (failure == 0) return InstallWorkFile();
  if (failure != 5 && failure != 150) chkio::RunErrorStop(failure, At(Site::kMakeWorkFile));
  CreateWorkFile("output2.txt", WorkFileOwner{nullptr, GiveWayToWorkFile, {0, 0}});
  chkio::IoCheck(At(Site::kMakeWorkFile));
  reader.Open("output.txt");
  chkio::IoCheck(At(Site::kReopenAnswer));
  StartWatch(static_cast<int>(record_length));
  for (int32_t k = 0; k < count; ++k) {
    chkio::TextReader::DigitLine line;
    int32_t value = 0;
    if (reader.ReadDigitLine(&line)) {
      value = line.value;
    } else {
      value = ReadAnswerLine(reader, Site::kRereadLine);  // the lines were all read once already
    }
    // The record as the first reading made it: the lines read as they were
    // read then, so the work file made in place holds the records the one
    // made under a temporary name would have held.
    AssignRecord(record, line.digits, line.count, value, static_cast<uint8_t>(record_length));
    WriteRecord(record);
    chkio::IoCheck(At(Site::kRewriteRecord));
    if (value < 0) ++*negatives;
    WatchRecord(record);
  }
  reader.Close();
  chkio::IoCheck(At(Site::kCloseAnswerAgain));
}

}  // namespace codecheck
