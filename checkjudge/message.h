// The message a judge gets, built as the checker's report streams in: the
// report's head up to the judge's budget, a line that tells how much is not
// shown, and the report's last lines. It takes the same room whatever the
// report's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checkjudge/verdict.h"

namespace checkjudge {

/// What one message line (UTF-8, without its LF) costs in the judge's
/// channel, its line end included.
using LineCost = size_t (*)(std::string_view line);

/// The plain cost: the line's bytes and its LF.
size_t PlainCost(std::string_view line);

/// The longest line a message holds; a longer one is cut.
inline constexpr size_t kMessageLineLimit = 4000;

class MessageBuilder {
 public:
  /// A message of at most `budget` bytes as `cost` counts them.
  MessageBuilder(size_t budget, LineCost cost);

  /// Takes report bytes as the checker writes them: code page 866, lines
  /// ending with CR (an LF right after it belongs to the line end).
  void Write(const char* bytes, size_t size);

  /// Ends the report; a last line without its end is taken too.
  void Finish();

  /// What the verdict needs of the report.
  const ReportFacts& facts() const { return facts_; }

  /// The whole message: `headline`, the report (its head, what is not
  /// shown, its last lines), then `after` (UTF-8 lines with LF ends). When
  /// it does not fit, the head's last lines go first, then the report's
  /// last lines, then those of `after`; the headline always stays.
  std::string Compose(const std::string& headline, const std::string& after) const;

 private:
  struct TailLine {
    char bytes[160];
    size_t size = 0;   // bytes kept
    int64_t raw = 0;   // bytes of the line in the report, its end included
  };
  static constexpr size_t kTailLines = 4;

  void TakeLine(std::string_view line, int64_t raw);
  // Ends the line gathered across blocks, after its CR: `at` is the byte
  // that follows (nullptr when there is none), which belongs to the line
  // when it is an LF. Gives where the next line begins.
  const char* EndPartial(const char* at);

  size_t budget_;
  LineCost cost_;
  ReportFacts facts_;
  // The line being written, when it began in an earlier block.
  std::string partial_;
  int64_t partial_raw_ = 0;
  bool skip_lf_ = false;  // partial_ ended with a CR at the end of a block
  // The head: UTF-8 lines with LF ends, and where each line ends in it.
  std::string head_;
  size_t head_cost_ = 0;
  bool head_closed_ = false;
  struct HeadLine {
    size_t end;   // where the line ends in head_
    size_t cost;  // of the head up to here
    int64_t raw;  // bytes of the line in the report
  };
  std::vector<HeadLine> head_lines_;
  // The last lines after the head, oldest first from tail_first_.
  TailLine tail_[kTailLines];
  size_t tail_count_ = 0;
  size_t tail_first_ = 0;
  int64_t dropped_lines_ = 0;
  int64_t dropped_bytes_ = 0;
};

}  // namespace checkjudge
