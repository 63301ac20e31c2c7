// The one report sink: the text held in a block and handed over whole, or
// at each line end on a character device, and its delivery at the end.
#include "chkio/report_writer.h"

#include <cstring>

#include "chkio/number_text.h"
#include "chkio/pending_failure.h"

namespace chkio {
namespace {

struct ReportState {
  bool open = false;
  bool initialised = false;
  Handle destination = kStandardOutput;
  bool to_file = false;    // a created file, not standard output
  bool immediate = false;  // a character device gets each line at once
  size_t held = 0;
  char buffer[kReportBlockSize];
};

ReportState g_report;

void EnsureInitialised() {
  if (!g_report.initialised) ResetReport();
}

// Hands the held bytes to the destination; they are gone whether the
// delivery succeeds or not. Returns the failure.
FailureCode Deliver() {
  size_t size = g_report.held;
  g_report.held = 0;
  if (size == 0) return 0;
  size_t put = 0;
  FailureCode code = CurrentPlatform().Write(g_report.destination, g_report.buffer, size, &put);
  if (code != 0) return code;
  // A device that takes fewer bytes is no failure; a file is full.
  if (put < size && !g_report.immediate) return 101;
  return 0;
}

// Adds bytes to the held text, handing over each full block.
void Put(const char* bytes, size_t size) {
  while (size > 0) {
    // With 65,530 bytes held and 10 to add, the first pass copies 6 and delivers the block, and
    // the second copies the other 4.
    size_t room = kReportBlockSize - g_report.held;
    size_t part = size < room ? size : room;
    std::memcpy(g_report.buffer + g_report.held, bytes, part);
    g_report.held += part;
    bytes += part;
    size -= part;
    if (g_report.held == kReportBlockSize) {
      CheckInterrupt();
      FailureCode code = Deliver();
      if (code != 0) {
        StoreFailure(code);
        return;
      }
    }
  }
}

void PutSpaces(size_t count) {
  static constexpr char kSpaces[64] = {
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  while (count > 0 && PendingFailure == 0) {
    size_t part = count < sizeof kSpaces ? count : sizeof kSpaces;
    Put(kSpaces, part);
    count -= part;
  }
}

// The common start of every write: false when nothing may be written.
bool MayWrite() {
  if (PendingFailure != 0) return false;
  EnsureInitialised();
  if (!g_report.open) {
    StoreFailure(105);
    return false;
  }
  return true;
}

void WriteAligned(const char* text, size_t size, int16_t width) {
  // The sign is tested before the cast, which would turn -4 into a huge count. Text as long as the
  // width or longer gets no padding and is written whole.
  if (width > 0 && static_cast<size_t>(width) > size) {
    PutSpaces(static_cast<size_t>(width) - size);
  }
  if (PendingFailure == 0) Put(text, size);
}

void DeliverIfImmediate() {
  if (PendingFailure != 0 || !g_report.open || !g_report.immediate) return;
  CheckInterrupt();
  StoreFailure(Deliver());
}

}  // namespace

void ResetReport() {
  g_report.initialised = true;
  g_report.open = true;
  g_report.destination = kStandardOutput;
  g_report.to_file = false;
  g_report.immediate = CurrentPlatform().IsCharDevice(kStandardOutput);
  // Text still held is dropped here, not delivered.
  g_report.held = 0;
}

void CreateReport(const char* name) {
  EnsureInitialised();
  if (g_report.open) {
    // Must come before the new destination is set, because the held text belongs to the old one. A
    // failure here is stored, but the new file is still created.
    FailureCode code = CloseReport();
    if (code != 0) StoreFailure(code);
  }
  Handle handle;
  FailureCode code = CurrentPlatform().Create(name, false, &handle);
  // The old report is already closed, so a failed creation leaves no report open.
  if (code != 0) {
    StoreFailure(code);
    return;
  }
  g_report.open = true;
  g_report.destination = handle;
  g_report.to_file = true;
  g_report.immediate = false;
  g_report.held = 0;
}

void WriteText(std::string_view text, int16_t width) {
  if (!MayWrite()) return;
  WriteAligned(text.data(), text.size(), width);
}

void WriteChar(char c, int16_t width) {
  if (!MayWrite()) return;
  WriteAligned(&c, 1, width);
}

void WriteInteger(int32_t value, int16_t width) {
  if (!MayWrite()) return;
  // Eleven bytes hold the longest value, -2147483648, without a terminator.
  char text[11];
  WriteAligned(text, IntegerText(value, text), width);
}

void WriteReal(long double value, int16_t width, int16_t decimals) {
  if (!MayWrite()) return;
  std::string text = RealText(value, decimals);
  WriteAligned(text.data(), text.size(), width);
}

void EndLine() {
  if (!MayWrite()) return;
  Put("\r\n", 2);
  DeliverIfImmediate();
}

char* ReportSpace(size_t size) {
  // The sum must stay below the block size, so bytes written in place never fill the block and
  // need no delivery. With 65,496 held, 39 bytes are granted and 40 are refused.
  if (PendingFailure != 0 || !g_report.initialised || !g_report.open || g_report.immediate ||
      g_report.held + size >= kReportBlockSize) {
    return nullptr;
  }
  return g_report.buffer + g_report.held;
}

// Checks nothing: `size` must not exceed what ReportSpace granted, with no other write in between.
// Keeping fewer bytes is fine.
void KeepReportSpace(size_t size) { g_report.held += size; }

void EndWrite() {
  if (!MayWrite()) return;
  DeliverIfImmediate();
}

FailureCode CloseReport() {
  EnsureInitialised();
  if (!g_report.open) return 0;
  FailureCode code = Deliver();
  g_report.open = false;
  if (g_report.to_file) {
    // Runs even when the delivery failed, so the handle is given back; the delivery's failure then
    // takes precedence over this one.
    FailureCode closed = CurrentPlatform().Close(g_report.destination);
    if (code == 0) code = closed;
  }
  return code;
}

}  // namespace chkio
