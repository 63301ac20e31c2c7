// The error lines of pairs of records, as they reach the report: whole
// lines in place, and the lines that meet a block's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chkio/digits.h"
#include "chkio/failure.h"
#include "chkio/report_writer.h"
#include "codecheck/error_lines.h"
#include "testsupport/memory_platform.h"

namespace codecheck {
namespace {

// The in-memory files, with the size of every write of the report.
class RecordingPlatform : public testsupport::MemoryPlatform {
 public:
  std::vector<size_t> writes;
  chkio::FailureCode Write(chkio::Handle handle, const void* buffer, size_t size,
                           size_t* put) override {
    writes.push_back(size);
    return MemoryPlatform::Write(handle, buffer, size, put);
  }
};

// A key's text as the rules give it: its digits, with "0" in front.
std::string Padded(uint64_t key, int length) {
  std::string digits = std::to_string(key);
  return std::string(static_cast<size_t>(length) - digits.size(), '0') + digits;
}

TEST(ErrorLines, AreWholeAndInOrderWhereverABlockEnds) {
  // For every length, pairs of keys that share one key with the line
  // before them, and pairs that share none, from the smallest key to the
  // largest; each series starts at every place from well before a block's
  // end to just after it, so that a line meets the end at each of its bytes.
  for (int length = 1; length <= 10; ++length) {
    const uint64_t top = chkio::kPowersOfTen[length] - 1;
    const uint64_t unit = chkio::kPowersOfTen[length - 1];
    const std::vector<std::pair<uint64_t, uint64_t>> pairs = {
        {0, unit}, {unit, 2 * unit},         {top - unit, top},
        {0, 1},    {top / 3 - 1, top / 3}, {top - 1, top}};
    const size_t line_size = 15 + 2 * static_cast<size_t>(length) + 4;
    for (size_t before = 0; before <= 2 * line_size + 12; ++before) {
      SCOPED_TRACE(testing::Message() << "length " << length << ", " << before
                                      << " bytes before the block's end");
      RecordingPlatform platform;
      chkio::SetPlatform(&platform);
      chkio::PendingFailure = 0;
      chkio::CreateReport("res.txt");
      std::string expected(chkio::kReportBlockSize - before, 'x');
      chkio::WriteText(expected);
      ErrorCount = 0;
      for (const auto& [earlier, later] : pairs) {
        ReportPair(length, earlier, later);
        expected += " --- ERROR --- " + Padded(earlier, length) + " " +
                    Padded(later, length) + " \r\n";
      }
      EXPECT_EQ(ErrorCount, static_cast<int32_t>(pairs.size()));
      EXPECT_EQ(chkio::CloseReport(), 0);
      EXPECT_EQ(platform.files["res.txt"], expected);
      // Every block but the last is handed over whole.
      ASSERT_EQ(platform.writes.size(), 2u);
      EXPECT_EQ(platform.writes[0], chkio::kReportBlockSize);
      chkio::SetPlatform(nullptr);
      chkio::ResetReport();
    }
  }
}

TEST(ErrorLines, GiveTheLastDigitsOfAKeyTooLongForItsLength) {
  // A key longer than its records (a work file changed while it was read)
  // is written by its last digits, never read past the digit tables.
  const struct {
    int length;
    uint64_t earlier, later;
    const char* line;
  } cases[] = {
      {3, 12345, 7, " --- ERROR --- 345 007 \r\n"},
      {8, 4123456789, 99999999999, " --- ERROR --- 23456789 99999999 \r\n"},
      {9, 98765432101, 1, " --- ERROR --- 765432101 000000001 \r\n"},
      {10, 18446744073709551615u, 123456789012, " --- ERROR --- 3709551615 3456789012 \r\n"},
  };
  for (const auto& c : cases) {
    testsupport::MemoryPlatform platform;
    chkio::SetPlatform(&platform);
    chkio::PendingFailure = 0;
    chkio::CreateReport("res.txt");
    ReportPair(c.length, c.earlier, c.later);
    EXPECT_EQ(chkio::CloseReport(), 0);
    EXPECT_EQ(platform.files["res.txt"], c.line) << c.length;
    chkio::SetPlatform(nullptr);
    chkio::ResetReport();
  }
}

}  // namespace
}  // namespace codecheck
