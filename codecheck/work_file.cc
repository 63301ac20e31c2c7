#include "codecheck/work_file.h"

#include <cstring>

#include "chkio/failure.h"
#include "chkio/platform.h"
#include "codecheck/padded_text.h"
#include "codecheck/watch.h"
#include "codecheck/write_behind.h"

namespace codecheck {
namespace {

using chkio::CurrentPlatform;
using chkio::FailureCode;
using chkio::StoreFailure;

constexpr size_t kWriteBlock = 64 * 1024 / kRecordSize * kRecordSize;
constexpr int32_t kCacheBlockRecords = 372;  // about 4 KiB
constexpr int kCacheBlocks = 16;

struct CacheBlock {
  int32_t first = -1;  // position of the first record held, -1 when empty
  int32_t count = 0;
  DigitString records[kCacheBlockRecords];
};

struct WorkFileState {  // the reading thread's (run_state.h)
  bool open = false;
  FailureCode postponed = 0;         // a failure to make it, for later
  chkio::CallSite postponed_at = {};  // where it counts
  char temporary[chkio::kNameSize] = {};  // its name until installed, or ""
  char name[chkio::kNameSize] = {};       // the name it is made for
  chkio::Handle handle = -1;
  size_t gathered = 0;  // bytes written but not yet handed over
  bool reading = false;           // in the first reading, whose records the watch takes
  bool may_write_behind = false;  // not tried yet for this file
  chkio::CallSite behind_at = {};  // where a failed write behind counts
  char write_buffer[kWriteBlock];
  CacheBlock cache[kCacheBlocks];
};

WorkFileState g_file;

bool TookBlock(size_t size);  // the first reading's blocks (see there)
void EndWriteBehind(bool may_report);
void Forget();
FailureCode WriteRest(size_t put, size_t size);

// Hands the gathered records to the file; a short write is a full disk.
void Flush() {
  size_t size = g_file.gathered;
  g_file.gathered = 0;
  if (size == 0) return;
  chkio::CheckInterrupt();
  if (TookBlock(size)) return;
  size_t put = 0;
  FailureCode code = CurrentPlatform().Write(g_file.handle, g_file.write_buffer, size, &put);
  if (code == 0 && put < size) code = 101;
  if (code == 101 && GiveWayToWorkFile()) code = WriteRest(put, size);  // room made
  StoreFailure(code);
}

// False, with a failure stored, when no record operation may run.
bool Usable() {
  EndWriteBehind(true);
  if (!g_file.open) {
    StoreFailure(103);
    return false;
  }
  if (g_file.gathered > 0) Flush();
  return chkio::PendingFailure == 0;
}

// Makes the newly opened `handle` the work file, empty: for the first reading or another.
void Begin(chkio::Handle handle, bool first_reading) {
  g_file.open = true;
  g_file.handle = handle;
  g_file.gathered = 0;
  g_file.reading = first_reading;
  g_file.may_write_behind = first_reading;
  Forget();
  // The watch's scratch file last, so that it takes no descriptor the answer or this one needs.
  if (first_reading) OpenWatchScratch();
}

// Removes the temporary name, at the program's end: a failed removal leaves
// a stray file and changes nothing else, so it is not reported.
void RemoveTemporary() {
  if (g_file.temporary[0] != '\0') CurrentPlatform().Remove(g_file.temporary);
  g_file.temporary[0] = '\0';
}

}  // namespace

void CreateWorkFileFor(const char* name) {
  if (g_file.open) CloseWorkFile();
  chkio::Handle handle;
  std::strncpy(g_file.name, name, sizeof g_file.name - 1);
  FailureCode code = CurrentPlatform().CreateTemporary(name, &handle, g_file.temporary);
  if (code != 0) {
    g_file.temporary[0] = '\0';
    StoreFailure(code);
    return;
  }
  chkio::AtProgramEnd(RemoveTemporary);
  Begin(handle, true);
}

bool PostponeWorkFileFailure(chkio::CallSite where) {
  g_file.postponed = chkio::PendingFailure;
  g_file.postponed_at = where;
  chkio::PendingFailure = 0;
  chkio::IoCheck(where);  // an interrupt
  return g_file.postponed == 0;
}

void FinishWorkFile(chkio::TextReader& reader, int32_t count, size_t record_length,
                    DigitString& record, int32_t* negatives) {
  FailureCode postponed = g_file.postponed;
  g_file.postponed = 0;
  if (postponed == 0) return InstallWorkFile();
  if (postponed != 5 && postponed != 150) chkio::RunErrorStop(postponed, g_file.postponed_at);
  CreateWorkFile(g_file.name);
  chkio::IoCheck(g_file.postponed_at);
  reader.Open("output.txt");
  chkio::IoCheck();
  StartWatch(static_cast<int>(record_length));
  for (int32_t k = 0; k < count; ++k) {
    chkio::TextReader::DigitLine line;
    int32_t value = 0;
    if (reader.ReadDigitLine(&line)) {
      value = line.value;
    } else {
      value = reader.ReadNumber();  // the lines were all read once already
      reader.SkipLine();
      chkio::IoCheck();
    }
    if (line.count > 0 && line.count <= static_cast<int>(record_length)) {
      AssignPaddedDigits(record, line.digits, line.count, static_cast<uint8_t>(record_length));
    } else {
      AssignPadded(record, value, static_cast<uint8_t>(record_length));
    }
    WriteRecord(record);
    chkio::IoCheck();
    if (value < 0) ++*negatives;
    WatchRecord(record);
  }
  reader.Close();
  chkio::IoCheck();
}

namespace {

static_assert(kWriteBlock <= kBehindBlock);

void Forget() {
  for (CacheBlock& block : g_file.cache) block.first = -1;
}

// Writes the gathered bytes from `put` on, to `size`, after a full disk.
FailureCode WriteRest(size_t put, size_t size) {
  size_t more = 0;
  FailureCode code =
      CurrentPlatform().Write(g_file.handle, g_file.write_buffer + put, size - put, &more);
  return code == 0 && put + more < size ? 101 : code;
}

// The watch of a block's records (WatchRecord on each, in order).
void WatchBlock(const char* block, size_t size) { WatchRecords(block, size / kRecordSize); }

// Takes a block of the first reading, `size` bytes gathered: the watch
// takes its records, then, for a full block, the writing behind, which the
// first one starts where the platform allows it, takes the block and its
// watch to a thread of their own. False when the block is to be written in
// place. The records are gathered in the one buffer, which stays in this
// thread's cache, and copied whole to the block that goes.
bool TookBlock(size_t size) {
  if (!g_file.reading) return false;
  if (g_file.may_write_behind && size == kWriteBlock) {
    g_file.may_write_behind = false;
    if (StartWriteBehind(g_file.handle, kWriteBlock, WatchBlock, GiveWayToWorkFile)) {
      chkio::BeforeProgramEnd(EndWriteBehind);
    }
  }
  if (WritingBehind() && size < kWriteBlock) EndWriteBehind(true);  // the blocks before go first
  if (!WritingBehind()) {
    WatchBlock(g_file.write_buffer, size);
    return false;
  }
  WriteBehind(g_file.write_buffer);
  return true;
}

// Waits for the blocks written behind. A failed write came before anything
// the program met since, so with `may_report` it ends the run, where the
// record that filled its block was written.
void EndWriteBehind(bool may_report) {
  if (!WritingBehind()) return;
  chkio::BeforeProgramEnd(nullptr);
  FailureCode code = FinishWriteBehind();
  if (code != 0 && may_report) {
    chkio::PendingFailure = code;
    chkio::IoCheck(g_file.behind_at);
  }
}

}  // namespace

void CreateWorkFile(const char* name) {
  if (g_file.open) CloseWorkFile();
  chkio::Handle handle;
  FailureCode code = CurrentPlatform().Create(name, true, &handle);
  if (code != 0) {
    StoreFailure(code);
    return;
  }
  Begin(handle, false);
}

void FinishReading(chkio::TextReader& reader) {
  EndWriteBehind(true);
  // The records gathered and not yet written: the watch takes them now,
  // and the block goes to the file later, as it would have.
  if (g_file.reading) WatchBlock(g_file.write_buffer, g_file.gathered);
  g_file.reading = false;
  reader.Close();
}

void InstallWorkFile() {
  EndWriteBehind(true);
  if (!g_file.open || g_file.temporary[0] == '\0') {
    StoreFailure(103);
    return;
  }
  FailureCode code = CurrentPlatform().Replace(g_file.temporary, g_file.name);
  if (code != 0) {
    StoreFailure(code);
    return;
  }
  g_file.temporary[0] = '\0';
  chkio::AtProgramEnd(nullptr);
}

void WriteRecord(const DigitString& record) {
  if (!g_file.open) {
    StoreFailure(103);
    return;
  }
  // Copied in the pieces it was just written in (the length, then the text
  // as words), so each load takes its bytes from one store.
  char* at = g_file.write_buffer + g_file.gathered;
  at[0] = static_cast<char>(record.length);
  std::memcpy(at + 1, record.text, 8);
  std::memcpy(at + 9, record.text + 8, 2);
  g_file.gathered += kRecordSize;
  if (g_file.gathered == kWriteBlock) Flush();
}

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

// WriteRecordAndFollowing for records of `Length` characters.
template <int Length>
void TakeFollowing(chkio::TextReader& reader, DigitString& record, int32_t* current,
                   int32_t* line_index, int32_t count) {
  // The lines are compared with the one before by their texts, which needs
  // the record before to be a text of the length (a number of more digits
  // is above every line taken here, so none would be).
  if (record.length != Length) return;
  // The bytes after the characters stay as the record has them, in every
  // record of the run.
  constexpr uint64_t kMask = kFirstWordMask<Length>;
  uint64_t beyond_low;
  uint16_t beyond_high;
  std::memcpy(&beyond_low, record.text, 8);
  std::memcpy(&beyond_high, record.text + 8, 2);
  static constexpr char kLargest[] = "2147483647";  // the largest whole number
  uint64_t largest_low;
  uint16_t largest_high;
  std::memcpy(&largest_low, kLargest, 8);
  std::memcpy(&largest_high, kLargest + 8, 2);
  const TextOrder<Length> largest(largest_low, largest_high);
  TextOrder<Length> previous(beyond_low, beyond_high);
  beyond_low &= ~kMask;
  bool took = false;
  int32_t index = *line_index;
  uint64_t text_low = 0;
  uint16_t text_high = 0;
  for (;;) {
    size_t available = 0;
    const unsigned char* at = reader.Ahead(&available);
    char* out = g_file.write_buffer + g_file.gathered;
    // The lines that fit in the block's room, and no line at or beyond the
    // count's index.
    size_t room = (kWriteBlock - g_file.gathered) / kRecordSize;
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
      text_low = Length >= 8 ? low : (low & kMask) | beyond_low;
      text_high = Length == 10  ? static_cast<uint16_t>(high)
                  : Length == 9 ? static_cast<uint16_t>((high & 0xFF) | (beyond_high & 0xFF00))
                                : beyond_high;
      char* put = out + taken * kRecordSize;
      put[0] = static_cast<char>(Length);
      std::memcpy(put + 1, &text_low, 8);
      std::memcpy(put + 9, &text_high, 2);
      used += static_cast<size_t>(digits) + 2;
    }
    if (taken == 0) break;
    took = true;
    index += static_cast<int32_t>(taken);
    reader.Consume(used);
    g_file.gathered += taken * kRecordSize;
    if (g_file.gathered == kWriteBlock) Flush();
    if (chkio::PendingFailure != 0 || WriteBehindFailed()) break;
  }
  if (!took) return;
  record.length = static_cast<uint8_t>(Length);
  std::memcpy(record.text, &text_low, 8);
  std::memcpy(record.text + 8, &text_high, 2);
  uint64_t value = 0;
  chkio::FixedDigits<Length>(reinterpret_cast<const unsigned char*>(record.text), &value);
  *current = static_cast<int32_t>(value);
  *line_index = index;
}

using TakeFunction = void (*)(chkio::TextReader&, DigitString&, int32_t*, int32_t*, int32_t);
constexpr TakeFunction kTakes[11] = {
    nullptr,         TakeFollowing<1>, TakeFollowing<2>, TakeFollowing<3>,
    TakeFollowing<4>, TakeFollowing<5>, TakeFollowing<6>, TakeFollowing<7>,
    TakeFollowing<8>, TakeFollowing<9>, TakeFollowing<10>};

}  // namespace

void WriteRecordAndFollowing(chkio::TextReader& reader, DigitString& record, size_t length,
                             int32_t* current, int32_t* line_index, int32_t count,
                             chkio::CallSite where) {
  g_file.behind_at = where;
  WriteRecord(record);
  if (chkio::PendingFailure == 0 && *current >= 0 && length >= 1 && length <= 10 &&
      !WriteBehindFailed()) {
    kTakes[length](reader, record, current, line_index, count);
  }
  if (WriteBehindFailed()) EndWriteBehind(true);
  chkio::IoCheck(where);
}

void ReadRecords(int32_t position, int32_t count, DigitString* records) {
  if (!Usable()) return;
  if (position < 0 || count < 0) {
    StoreFailure(100);
    return;
  }
  size_t size = static_cast<size_t>(count) * kRecordSize;
  size_t got = 0;
  chkio::CheckInterrupt();
  FailureCode code = CurrentPlatform().ReadAt(
      g_file.handle, position * kRecordSize, records, size, &got);
  if (code == 0 && got < size) code = 100;
  StoreFailure(code);
}

void ReadRecord(int32_t position, DigitString* record) {
  if (!Usable()) return;
  if (position < 0) {
    StoreFailure(100);
    return;
  }
  int32_t first = position / kCacheBlockRecords * kCacheBlockRecords;
  CacheBlock& block = g_file.cache[(first / kCacheBlockRecords) % kCacheBlocks];
  if (block.first != first) {
    block.first = -1;
    chkio::CheckInterrupt();
    size_t got = 0;
    FailureCode code = CurrentPlatform().ReadAt(
        g_file.handle, first * kRecordSize, block.records,
        sizeof block.records, &got);
    if (code != 0) {
      StoreFailure(code);
      return;
    }
    block.first = first;
    block.count = static_cast<int32_t>(got / kRecordSize);
  }
  if (position - first >= block.count) {
    // Not in what the block's read delivered: the record's own read decides.
    ReadRecords(position, 1, record);
    return;
  }
  *record = block.records[position - first];
}

void ResetWorkFile() {
  FinishWriteBehind();
  g_file.reading = false;
  g_file.may_write_behind = false;
  g_file.open = false;
  g_file.postponed = 0;
  g_file.temporary[0] = '\0';
  g_file.gathered = 0;
  Forget();
}

void CloseWorkFile() {
  EndWriteBehind(true);
  if (!g_file.open) {
    StoreFailure(103);
    return;
  }
  Flush();
  g_file.open = false;
  Forget();
  StoreFailure(CurrentPlatform().Close(g_file.handle));
}

}  // namespace codecheck
