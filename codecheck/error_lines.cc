// The error lines of the search. A line of two records is made from their
// keys, in one statement; a record with a minus sign is no key, so its line
// is written from the record read back from the work file.
#include "codecheck/error_lines.h"

#include <cstring>

#include "chkio/digits.h"
#include "chkio/failure.h"
#include "chkio/report_writer.h"
#include "codecheck/search_parts.h"
#include "codecheck/sites.h"
#include "codecheck/work_file.h"

namespace codecheck {

int32_t ErrorCount = 0;

namespace {

using chkio::IoCheck;

constexpr std::string_view kMark = " --- ERROR --- ";

void AddError() { ErrorCount = chkio::WrappingAdd(ErrorCount, 1); }

// The record at `position`, read again from the work file.
DigitString RecordAt(int32_t position, Site site) {
  DigitString record;
  ReadRecord(position, &record);
  IoCheck(At(site));
  return record;
}

// Writes a record's text and a space, and ends the line.
void WriteRecordText(const DigitString& record, Site site) {
  chkio::WriteText(record.view());
  chkio::WriteChar(' ');
  chkio::EndLine();
  IoCheck(At(site));
}

void WriteErrorMark(Site site) {
  chkio::WriteText(kMark);
  chkio::EndWrite();
  IoCheck(At(site));
}

void StoreWord(char* out, uint64_t word) { std::memcpy(out, &word, sizeof word); }

// The bytes a line may be written beyond its end: its words are stored whole.
constexpr size_t kLineSlack = 8;

// A key's text (below 10^Length, leading zeros included) as little-endian
// words: its first eight characters, or all of a shorter text with zeros
// behind it, in `first`; the ninth and tenth in the low bytes of `rest`.
struct KeyText {
  uint64_t first = 0;
  uint64_t rest = 0;
};

// A key of more digits than that (a work file changed while it was read)
// gives its last Length digits.
template <int Length>
KeyText TextOf(uint64_t key) {
  uint64_t low = chkio::EightDigitText(static_cast<uint32_t>(key % 100000000));
  if constexpr (Length <= 8) {
    return {low >> (8 * (8 - Length)), 0};
  } else {
    uint64_t lead = key / 100000000 % (Length == 9 ? 10 : 100);
    if constexpr (Length == 9) return {('0' + lead) | low << 8, low >> 56};
    return {('0' + lead / 10) | ('0' + lead % 10) << 8 | low << 16, low >> 48};
  }
}

// The key of each length whose text was made last, with the text: the
// later record of one line is the earlier one of the next where a text is
// met in three buckets or more, as in every group of a dense answer.
template <int Length>
struct LastKey {
  // At first the largest key, with its own text, so that even that key
  // (a work file changed while it was read) finds its text right.
  uint64_t key = ~uint64_t{0};
  KeyText text = TextOf<Length>(~uint64_t{0});
};
template <int Length>
LastKey<Length> g_last_key;

// Writes a key's text at `out`, and up to eight bytes behind it (that the
// next store covers); gives its end.
template <int Length>
char* PutText(const KeyText& text, char* out) {
  StoreWord(out, text.first);
  if constexpr (Length > 8) StoreWord(out + 8, text.rest);
  return out + Length;
}

// The line, CR LF included, and up to kLineSlack bytes behind it.
template <int Length>
void PutPairLine(uint64_t earlier, uint64_t later, char* out) {
  LastKey<Length>& last = g_last_key<Length>;
  KeyText earlier_text = earlier == last.key ? last.text : TextOf<Length>(earlier);
  last = {later, TextOf<Length>(later)};
  std::memcpy(out, kMark.data(), kMark.size());
  char* at = PutText<Length>(earlier_text, out + kMark.size());
  *at++ = ' ';
  at = PutText<Length>(last.text, at);
  std::memcpy(at, " \r\n", 4);  // the closing zero goes into the slack
}

// In place where the line and its slack fit in the block held; otherwise
// through the writer, which hands the block over when the line fills it.
template <int Length>
void WritePairLine(uint64_t earlier, uint64_t later) {
  constexpr size_t kSize = kMark.size() + 2 * Length + 4;
  char line[kSize + kLineSlack];
  char* space = chkio::ReportSpace(kSize + kLineSlack);
  PutPairLine<Length>(earlier, later, space != nullptr ? space : line);
  if (space != nullptr) {
    chkio::KeepReportSpace(kSize);
  } else {
    chkio::WriteText(std::string_view(line, kSize - 2));
    chkio::EndLine();
  }
}

// Every length has a line of its own shape, its words stored whole.
void WritePairLineOf(int length, uint64_t earlier, uint64_t later) {
  switch (length) {
    case 1:
      return WritePairLine<1>(earlier, later);
    case 2:
      return WritePairLine<2>(earlier, later);
    case 3:
      return WritePairLine<3>(earlier, later);
    case 4:
      return WritePairLine<4>(earlier, later);
    case 5:
      return WritePairLine<5>(earlier, later);
    case 6:
      return WritePairLine<6>(earlier, later);
    case 7:
      return WritePairLine<7>(earlier, later);
    case 8:
      return WritePairLine<8>(earlier, later);
    case 9:
      return WritePairLine<9>(earlier, later);
    default:
      return WritePairLine<10>(earlier, later);
  }
}

}  // namespace

// " --- ERROR --- ", the earlier, a space, the later, a space. A pair's line
// is written in place while the line and its slack fit in the block held;
// the line that does not fit goes through the writer, which hands the full
// block over in the middle of it, as it hands over every block, so a failed
// delivery is met by this one check whichever way the line went.
void ReportPair(int length, uint64_t earlier, uint64_t later) {
  WritePairLineOf(length, earlier, later);
  IoCheck(At(Site::kPairLine));
  AddError();
}

void ReportNegativeRecords(int32_t count) {
  for (int32_t position = 0; position < count; ++position) {
    WriteErrorMark(Site::kErrorMark);
    WriteRecordText(RecordAt(position, Site::kNegativeRecord), Site::kNegativeRecord);
    AddError();
  }
}

}  // namespace codecheck
