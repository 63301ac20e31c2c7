// The segment check: the input's segments, the answer's, and the report
// line of each problem found.
#include "segcheck/check_segments.h"

#include "chkio/cp866.h"
#include "chkio/failure.h"
#include "chkio/report_writer.h"
#include "chkio/text_reader.h"
#include "segcheck/sites.h"

namespace segcheck {
namespace {

using chkio::Cp866;
using chkio::EndLine;
using chkio::EndWrite;
using chkio::IoCheck;
using chkio::WriteInteger;
using chkio::WriteText;

constexpr auto kHeader = Cp866(u8"Test N ");
constexpr auto kWrongCount = Cp866(u8"число отрезков не совпало");
constexpr auto kWrongSegment = Cp866(u8"неправильный отрезок N ");
constexpr auto kSegment = Cp866(u8"отрезок N ");
constexpr auto kIntersects = Cp866(u8" пересекает");
constexpr auto kTest = Cp866(u8"Тест ");
constexpr auto kNot = Cp866(u8"НЕ ");
constexpr auto kPassed = Cp866(u8"прошел");
constexpr char kBell = 7;

struct InputEntry {
  // Set when an answer line claims the entry, so a repeat of that line is reported as wrong.
  Segment segment;
  bool used = false;
};

// The run's tables, numbered from 1 as the files count their lines.
InputEntry InputSegments[kMaxInputSegments + 1];
// Filled only after the count has matched ExpectedCount, at most 167. A rejected line leaves its
// slot stale, but then the table is not read.
Segment AnswerSegments[kMaxSegments + 1];

// Keeps the low 16 bits of a number read from a file.
int16_t Narrow(int32_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

// The readers check at the site they are given, so a failure in "input.txt"
// and one in "output.txt" show different locations.
int16_t ReadCountLine(chkio::TextReader& reader, Site site) {
  int16_t count = Narrow(reader.ReadNumber());
  reader.SkipLine();
  IoCheck(At(site));
  return count;
}

Segment ReadSegmentLine(chkio::TextReader& reader, Site site) {
  Segment segment;
  segment.left = Narrow(reader.ReadNumber());
  segment.right = Narrow(reader.ReadNumber());
  reader.SkipLine();
  IoCheck(At(site));
  return segment;
}

// The first input entry with both ends equal to `segment`, or 0.
int FindInput(Segment segment, int count) {
  for (int k = 1; k <= count; ++k) {
    // The ends are compared in the order given: an answer "3 1" does not match an input "1 3".
    if (InputSegments[k].segment.left == segment.left &&
        InputSegments[k].segment.right == segment.right) {
      return k;
    }
  }
  return 0;
}

}  // namespace

void SortByLeftEnd(Segment* segments, int count) {
  // Insertion sort: stable, and the answer holds at most 167 segments.
  for (int i = 2; i <= count; ++i) {
    Segment moving = segments[i];
    int j = i - 1;
    // The strict comparison keeps equal left ends in order; with >= they would swap.
    while (j >= 1 && segments[j].left > moving.left) {
      segments[j + 1] = segments[j];
      --j;
    }
    segments[j + 1] = moving;
  }
}

void CheckSegments(int16_t test_number) {
  WriteText(kHeader);
  WriteInteger(test_number);
  EndLine();
  IoCheck(At(Site::kHeaderLine));

  static chkio::TextReader Reader;  // its block is too large for the stack
  Reader.Reset();
  Reader.Open("input.txt");
  IoCheck(At(Site::kOpenInput));
  int16_t input_count = ReadCountLine(Reader, Site::kInputCount);
  for (int i = 1; i <= input_count; ++i) {
    InputSegments[i].segment = ReadSegmentLine(Reader, Site::kInputSegment);
    InputSegments[i].used = false;
  }
  Reader.Close();
  IoCheck(At(Site::kCloseInput));

  Reader.Open("output.txt");
  IoCheck(At(Site::kOpenAnswer));
  int16_t answer_count = ReadCountLine(Reader, Site::kAnswerCount);
  bool TestPassed = answer_count == ExpectedCount[test_number];
  if (!TestPassed) {
    WriteText(kWrongCount);
    EndLine();
    IoCheck(At(Site::kWrongCountLine));
  } else {
    for (int i = 1; i <= answer_count; ++i) {
      Segment segment = ReadSegmentLine(Reader, Site::kAnswerSegment);
      int k = FindInput(segment, input_count);
      if (k == 0 || InputSegments[k].used) {
        WriteText(kWrongSegment);
        WriteInteger(i);
        EndLine();
        IoCheck(At(Site::kWrongSegmentLine));
        TestPassed = false;
      } else {
        InputSegments[k].used = true;
        AnswerSegments[i] = segment;
      }
    }
  }
  Reader.Close();
  IoCheck(At(Site::kCloseAnswer));

  if (TestPassed) {
    SortByLeftEnd(AnswerSegments, answer_count);
    for (int p = 2; p <= answer_count; ++p) {
      if (AnswerSegments[p].left > AnswerSegments[p - 1].right) continue;
      WriteText(kSegment);
      WriteInteger(p);
      WriteText(kIntersects);
      EndLine();
      IoCheck(At(Site::kIntersectsLine));
      TestPassed = false;
    }
  }

  WriteText(kTest);
  EndWrite();
  IoCheck(At(Site::kTestWord));
  if (!TestPassed) {
    chkio::WriteChar(kBell);
    WriteText(kNot);
    EndWrite();
    IoCheck(At(Site::kNotWord));
  }
  WriteText(kPassed);
  EndLine();
  IoCheck(At(Site::kPassedLine));
}

}  // namespace segcheck
