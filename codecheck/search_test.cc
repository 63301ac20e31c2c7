#include "codecheck/search.h"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <signal.h>
#include <sys/resource.h>
#endif

#include <algorithm>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "chkio/digits.h"
#include "chkio/failure.h"
#include "chkio/report_writer.h"
#include "codecheck/digit_string.h"
#include "codecheck/error_lines.h"
#include "codecheck/watch.h"
#include "codecheck/work_file.h"
#include "testsupport/files.h"
#include "testsupport/report_text.h"

namespace codecheck {
namespace {

// The byte value of the first character minus that of "0", modulo 256:
// the digit's value for a digit.
uint8_t FirstDigit(std::string_view text) {
  return static_cast<uint8_t>(static_cast<unsigned char>(text[0]) - '0');
}

// The text without its first `count` characters.
std::string_view DropPrefix(std::string_view text, uint8_t count) {
  return count >= text.size() ? std::string_view() : text.substr(count);
}

// The search exactly as the checker's rules state it, over records in
// memory: partition by walking the range, ten nested calls, then a merge
// that reads every bucket's head afresh in every cycle.
class ReferenceSearch {
 public:
  explicit ReferenceSearch(std::vector<DigitString> records)
      : records_(std::move(records)) {}

  void CheckRange(int32_t first, int32_t last, uint8_t depth) {
    deepest_ = std::max<int>(deepest_, depth);
    if (first >= last) return;
    std::optional<int32_t> start[10], end[10];
    int32_t cursor[10];
    uint8_t c = 0;
    start[0] = first;
    for (int32_t i = first; i <= last; ++i) {
      std::string_view record = DropPrefix(records_[i].view(), depth);
      while (FirstDigit(record) != c) {
        end[c] = i - 1;
        ++c;
        start[c] = i;
      }
    }
    for (int d = 0; d < 10; ++d) {
      if (!start[d]) {
        start[d] = last;
        end[d] = last - 1;
      } else if (!end[d]) {
        end[d] = last;
      }
    }
    for (int d = 0; d < 10; ++d) {
      CheckRange(*start[d], *end[d], static_cast<uint8_t>(depth + 1));
      cursor[d] = *start[d];
    }
    std::string previous = "//////////";
    int32_t previous_position = 0;
    for (;;) {
      std::optional<std::string_view> head[10];  // empty: the high sentinel
      bool all_exhausted = true;
      for (int d = 0; d < 10; ++d) {
        if (cursor[d] <= *end[d]) {
          head[d] = DropPrefix(records_[cursor[d]].view(), depth + 1);
          all_exhausted = false;
        }
      }
      if (all_exhausted) break;
      int chosen = 0;
      for (int d = 1; d < 10; ++d) {
        if (head[d] && (!head[chosen] || *head[d] < *head[chosen])) chosen = d;
      }
      std::string smallest(*head[chosen]);
      if (smallest == previous) {
        report_ += " --- ERROR --- " + std::string(records_[previous_position].view()) +
                   " " + std::string(records_[cursor[chosen]].view()) + " \r\n";
        ++errors_;
      }
      previous = smallest;
      previous_position = cursor[chosen];
      ++cursor[chosen];
    }
  }

  const std::string& report() const { return report_; }
  int32_t errors() const { return errors_; }
  int deepest() const { return deepest_; }

 private:
  std::vector<DigitString> records_;
  std::string report_;
  int32_t errors_ = 0;
  int deepest_ = 0;
};

std::vector<DigitString> Records(const std::vector<uint64_t>& numbers, int length) {
  std::vector<DigitString> records;
  for (uint64_t number : numbers) {
    std::string text = std::to_string(number);
    text.insert(0, static_cast<size_t>(length) - text.size(), '0');
    DigitString record;
    record.Assign(text);
    records.push_back(record);
  }
  return records;
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override { chkio::PendingFailure = 0; }
  void TearDown() override { chkio::ResetReport(); }

  // Runs the checker's search over a work file of `records` and gives the
  // report it writes.
  std::string Search(const std::vector<DigitString>& records,
                     int32_t negative_count = 0) {
    chkio::CreateReport("res.txt");
    CreateWorkFile("output2.txt");
    for (const DigitString& record : records) WriteRecord(record);
    ErrorCount = 0;
    SearchWorkFile(static_cast<int32_t>(records.size()), negative_count);
    CloseWorkFile();
    EXPECT_EQ(chkio::CloseReport(), 0);
    EXPECT_EQ(chkio::PendingFailure, 0);
    return testsupport::ReadFile("res.txt");
  }

  // The same, the way the driver goes when it watched the records as they
  // were written: the watch's meetings when it kept them all, otherwise the
  // search. `watched` tells which it was. With a `run`, the records go to
  // the watch in runs of that many, as the reading hands it the records of
  // a block. With `scratch`, the watch is given its scratch file.
  std::string SearchWatched(const std::vector<DigitString>& records, bool* watched,
                            size_t run = 0, bool scratch = false) {
    chkio::CreateReport("res.txt");
    CreateWorkFile("output2.txt");
    StartWatch(records.empty() ? 0 : records[0].length);
    if (scratch) OpenWatchScratch();
    for (const DigitString& record : records) WriteRecord(record);
    for (size_t i = 0; i < records.size();) {
      if (run == 0) {
        WatchRecord(records[i++]);
        continue;
      }
      size_t count = std::min(run, records.size() - i);
      WatchRecords(reinterpret_cast<const char*>(&records[i]), count);
      i += count;
    }
    ErrorCount = 0;
    int32_t count = static_cast<int32_t>(records.size());
    WatchLeftOutDepths(count);
    *watched = WatchSawAll();
    if (*watched) {
      ReportWatchedMeetings(count);
    } else {
      SearchWorkFile(count, 0);
    }
    CloseWorkFile();
    EXPECT_EQ(chkio::CloseReport(), 0);
    EXPECT_EQ(chkio::PendingFailure, 0);
    return testsupport::ReadFile("res.txt");
  }

  testsupport::InTempDir dir_;
};

std::string Line(const std::string& a, const std::string& b) { return testsupport::ErrorLine(a, b); }

struct ExampleCase {
  std::vector<uint64_t> numbers;
  int length;
  std::vector<std::pair<std::string, std::string>> lines;
};

TEST_F(SearchTest, ReportsTheWorkedExamplesInTheirOrder) {
  const ExampleCase cases[] = {
      {{0, 11, 22, 33, 44, 55, 66, 77, 88, 99}, 2, {}},
      {{0, 1, 22, 33, 44, 55, 66, 77, 88, 99}, 2, {{"00", "01"}}},
      {{0, 1, 22, 23, 44, 55, 66, 77, 88, 99}, 2, {{"00", "01"}, {"22", "23"}}},
      {{0, 1, 2, 33, 44, 55, 66, 77, 88, 99}, 2, {{"00", "01"}, {"01", "02"}}},
      {{0, 11, 21, 31, 44, 55, 66, 77, 88, 99}, 2, {{"11", "21"}, {"21", "31"}}},
      {{0, 10, 20, 21, 31}, 2,
       {{"20", "21"}, {"00", "10"}, {"10", "20"}, {"21", "31"}}},
      {{1, 11, 12}, 2, {{"11", "12"}, {"01", "11"}}},
      {{11, 22}, 2, {}},
      {{10, 11}, 2, {{"10", "11"}}},
      {{0, 11}, 2, {}},
      {{7}, 2, {}},
      {{12345678, 112345678, 112345679, 512345678, 912345670}, 9,
       {{"112345678", "112345679"}, {"012345678", "112345678"}, {"112345678", "512345678"}}},
      {{1234567890, 1234567891, 1234567892}, 10,
       {{"1234567890", "1234567891"}, {"1234567891", "1234567892"}}},
  };
  for (const ExampleCase& c : cases) {
    std::string expected;
    for (const auto& [a, b] : c.lines) expected += Line(a, b);
    EXPECT_EQ(Search(Records(c.numbers, c.length)), expected)
        << c.numbers.size() << " numbers from " << c.numbers[0];
    EXPECT_EQ(ErrorCount, static_cast<int32_t>(c.lines.size()));
    bool watched = false;
    EXPECT_EQ(SearchWatched(Records(c.numbers, c.length), &watched), expected)
        << "watched, " << c.numbers.size() << " numbers from " << c.numbers[0];
    EXPECT_EQ(watched, c.length <= kLongestWatched);
  }
}

TEST_F(SearchTest, TenCharacterRecordsNestElevenLevels) {
  ReferenceSearch reference(
      Records({1234567890, 1234567891, 1234567892}, 10));
  reference.CheckRange(0, 2, 0);
  EXPECT_EQ(reference.deepest(), 10);  // depths 0 to 10: 11 levels
  EXPECT_EQ(Search(Records({1234567890, 1234567891, 1234567892}, 10)),
            reference.report());
}

TEST_F(SearchTest, GivesOneLineForEachRecordWithAMinusSignFirst) {
  DigitString negative, positive;
  negative.Assign("-15");
  positive.Assign("20");
  EXPECT_EQ(Search({negative, positive}, 1), " --- ERROR --- -15 \r\n");
  EXPECT_EQ(ErrorCount, 1);

  std::vector<DigitString> records = Records({0, 1, 22}, 2);
  DigitString minus;
  minus.Assign("-9");
  records.insert(records.begin(), minus);
  EXPECT_EQ(Search(records, 1), " --- ERROR --- -9 \r\n" + Line("00", "01"));
  EXPECT_EQ(ErrorCount, 2);
}

// `count` ascending distinct numbers below `limit`: the closer the two, the
// more coincidences.
std::vector<uint64_t> RandomNumbers(std::mt19937_64& random, size_t count,
                                    uint64_t limit) {
  std::set<uint64_t> numbers;
  std::uniform_int_distribution<uint64_t> pick(0, limit - 1);
  while (numbers.size() < count) numbers.insert(pick(random));
  return {numbers.begin(), numbers.end()};
}

TEST_F(SearchTest, AgreesWithTheRulesOnRandomAnswers) {
  std::mt19937_64 random(2024);
  struct Shape {
    int length;
    size_t count;
    uint64_t limit;
  };
  const Shape shapes[] = {
      {1, 2, 10},        {1, 10, 10},        {2, 30, 100},
      {3, 200, 1000},    {3, 900, 1000},     {4, 3000, 10000},
      {5, 500, 100000},  {6, 40000, 1000000},
      {6, 200000, 1000000},                    // more than fits in memory
      {7, 300000, 2000000},                    // two levels that do not fit
      {8, 140000, 100000000},                  // sparse, and does not fit
      {9, 150000, 1000000000},                 // depth 0 watched from the file
      {9, 20000, 120000000},                   // every slice of bucket 0 and 1
      {10, 2000, 10000000000},                 // sparse: few coincidences
      {10, 3000, 4000},                        // long common prefixes
  };
  for (const Shape& shape : shapes) {
    for (int round = 0; round < (shape.count > 100000 ? 1 : 3); ++round) {
      std::vector<DigitString> records = Records(
          RandomNumbers(random, shape.count, shape.limit),
          shape.length);
      ReferenceSearch reference(records);
      reference.CheckRange(0, static_cast<int32_t>(records.size()) - 1, 0);
      std::string report = Search(records);
      ASSERT_EQ(report, reference.report())
          << "length " << shape.length << ", " << shape.count << " records";
      ASSERT_EQ(ErrorCount, reference.errors());
      bool watched = false;
      ASSERT_EQ(SearchWatched(records, &watched), reference.report())
          << "watched, length " << shape.length << ", " << shape.count << " records";
      ASSERT_EQ(ErrorCount, reference.errors());
      bool watched_in_runs = false;
      ASSERT_EQ(SearchWatched(records, &watched_in_runs, 1 + random() % 600), reference.report())
          << "watched in runs, length " << shape.length << ", " << shape.count << " records";
      ASSERT_EQ(watched_in_runs, watched);
      // The watch takes records of up to eight characters, and gives up
      // only when it has more meetings than it keeps.
      if (shape.length <= kLongestWatched && reference.errors() < 1000) {
        EXPECT_TRUE(watched) << shape.length << ", " << shape.count;
      }
      if (shape.length > kLongestWatched) {
        EXPECT_FALSE(watched);
      }
    }
  }
}

#if !defined(_WIN32)
// Limits the size of every file the test writes for as long as it lives;
// a write past the limit fails (EFBIG) instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = nullptr;
};
#endif

TEST_F(SearchTest, WatchesTheFirstDepthsInAScratchFileOrFromTheWorkFile) {
  // Records of nine and ten characters whose last eight come from a small
  // pool, so that many differ only in their first or second character: the
  // depths that the watch keeps in its scratch file, or else takes from the
  // work file afterwards. The scratch file that fails (a size limit that
  // its last region passes, reached with the last record, after the
  // meetings before it were found there) hands them back to the work file.
  enum class Scratch { kNone, kWorking, kFailing };
#if defined(_WIN32)
  const Scratch ways[] = {Scratch::kNone};  // Windows builds have no scratch file
#else
  const Scratch ways[] = {Scratch::kNone, Scratch::kWorking, Scratch::kFailing};
#endif
  std::mt19937_64 random(77);
  for (Scratch scratch : ways) {
    for (int length : {9, 10}) {
      const uint64_t heads = chkio::kPowersOfTen[length - 8];
      // The last region of the deepest depth kept there: the last record's.
      [[maybe_unused]] const uint64_t last_region = (length == 9 ? 99 : 1999) * uint64_t{125000};
      for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "length " << length << ", scratch "
                                        << static_cast<int>(scratch) << ", round " << round);
        std::vector<uint64_t> pool;
        for (int i = 0; i < 40; ++i) pool.push_back(random() % 99000000);
        std::set<uint64_t> numbers;
        while (numbers.size() < 300) {
          numbers.insert(random() % heads * 100000000 + pool[random() % pool.size()]);
        }
        numbers.insert(chkio::kPowersOfTen[length] - 1);
        std::vector<DigitString> records =
            Records(std::vector<uint64_t>(numbers.begin(), numbers.end()), length);
        ReferenceSearch reference(records);
        reference.CheckRange(0, static_cast<int32_t>(records.size()) - 1, 0);
        bool watched = false;
        std::string report;
        {
#if !defined(_WIN32)
          std::optional<FileSizeLimit> limit;
          if (scratch == Scratch::kFailing) limit.emplace(static_cast<rlim_t>(last_region));
#endif
          report = SearchWatched(records, &watched, 64, scratch != Scratch::kNone);
        }
        ASSERT_EQ(report, reference.report());
        ASSERT_EQ(ErrorCount, reference.errors());
        EXPECT_TRUE(watched || reference.errors() > 1000);
        if (watched) {
          EXPECT_EQ(DepthsFromWorkFile(), scratch == Scratch::kWorking ? 0 : length - 8);
        }
      }
    }
  }
}

TEST_F(SearchTest, SurvivesAWorkFileOutOfOrder) {
  // A work file changed under the checker: records in no order.
  // Whatever the lines, the search must end without reaching outside its
  // tables (the sanitizer build checks that).
  std::mt19937_64 random(5);
  for (size_t count : {size_t{300}, size_t{200000}}) {
    std::vector<uint64_t> numbers;
    for (size_t i = 0; i < count; ++i) numbers.push_back(random() % 1000000);
    Search(Records(numbers, 6));
  }
}

TEST_F(SearchTest, KeepsItsDepthBoundedOnAWorkFileOverwritten) {
  // Another process overwrote the second half of a large work file with one
  // record again and again: far more records share their digits than a
  // bucket can hold. The search must still end, with as many lines as it
  // counts, and never nest deeper than the record length allows.
  std::vector<uint64_t> ascending;
  for (uint64_t n = 0; n < 200000; ++n) ascending.push_back(10000000 + n * 449);
  std::vector<uint64_t> overwritten = ascending;
  for (size_t i = overwritten.size() / 2; i < overwritten.size(); ++i) {
    overwritten[i] = 12345678;
  }
  for (const auto& numbers : {overwritten, std::vector<uint64_t>(200000, 12345678)}) {
    std::string report = Search(Records(numbers, 8));
    size_t lines = 0;
    for (size_t at = report.find("ERROR"); at != std::string::npos;
         at = report.find("ERROR", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(static_cast<size_t>(ErrorCount), lines);
  }
}

TEST_F(SearchTest, CodeWordsHaveNoCoincidences) {
  // Numbers of 6 digits whose digit sum is 0 mod 10: any two differ in at
  // least two digits.
  std::vector<uint64_t> numbers;
  for (uint64_t n = 0; n < 1000000; ++n) {
    uint64_t sum = 0;
    for (uint64_t m = n; m > 0; m /= 10) sum += m % 10;
    if (sum % 10 == 0) numbers.push_back(n);
  }
  EXPECT_EQ(Search(Records(numbers, 6)), "");
  EXPECT_EQ(ErrorCount, 0);
}

}  // namespace
}  // namespace codecheck
