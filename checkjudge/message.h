// The message a judge gets, built as the checker's report streams in: the
// report's head up to the judge's budget, a line that tells how much is not
// shown, and the report's last lines. Past the head a line is only counted,
// unless it is among the last few, so the message takes room for what it
// shows and a fixed amount more, whatever the report's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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

/// The longest line a message holds, its cut mark included; a longer one
/// is cut and marked.
inline constexpr size_t kMessageLineLimit = 4000;

/// Code page 866 text with CR line ends (an LF right after a CR belongs to
/// it) as printable message lines with LF ends, each cut to
/// kMessageLineLimit.
std::string MessageLines(std::string_view cp866);

class MessageBuilder {
 public:
  /// A message of at most `budget` bytes as `cost` counts them.
  MessageBuilder(size_t budget, LineCost cost);

  /// Takes report bytes as the checker writes them: code page 866, lines
  /// ending with CR (an LF right after it belongs to the line end). A line
  /// comes out the same whatever blocks it arrives in.
  void Write(const char* bytes, size_t size);

  /// Ends the report; a last line without its end is taken too.
  void Finish();

  /// What the verdict needs of the report.
  const ReportFacts& facts() const { return facts_; }

  /// The whole message: `headline`, the report (its head, what is not
  /// shown, its last lines), then `after` (printable lines with LF ends,
  /// each cut to kMessageLineLimit). When it does not fit, the head's last
  /// lines go first, then the report's last lines, then those of `after`;
  /// the headline always stays. The head moves into the message, so this
  /// is called once.
  std::string Compose(const std::string& headline, const std::string& after);

 private:
  // One of the last lines of the report: its first bytes, bells left out,
  // enough to make its message line.
  struct TailLine {
    std::string text;
    int64_t raw = 0;  // bytes of the line in the report, its end included
  };
  static constexpr size_t kTailLines = 4;
  // A line of the head near its end, kept to take it out again should the
  // rest of the message need the room.
  struct HeadLine {
    size_t begin;       // where it begins in the head
    size_t begin_cost;  // the head's cost before it
    int64_t raw;        // bytes of the line in the report
  };
  // The head's last lines are kept while they cost at most this beside the
  // last one: more than the rest of any message can take from the head.
  static constexpr size_t kHeadWindowCost = 192 * 1024;

  // `text` is the line or its first bytes without bells (as KeepLineText gives
  // them), `start` its first bytes for the facts, `raw` its bytes in the
  // report with its end.
  void TakeLine(std::string_view text, std::string_view start, int64_t raw);
  void AddToHead(const std::string& line, size_t cost, int64_t raw);
  void AddToTail(std::string_view text, int64_t raw);
  // Takes the whole lines of [at, end) at once when none of them can be a
  // line the message or the facts look at: past the head, short of the
  // last few. Gives where the lines it left begin.
  const char* TakeQuietLines(const char* at, const char* end);
  // Ends the line gathered across blocks.
  void EndPartial();

  size_t budget_;
  LineCost cost_;
  ReportFacts facts_;
  // The line being written, when it began in an earlier block.
  std::string partial_text_;   // as KeepLineText keeps it
  std::string partial_start_;  // its first bytes for the facts
  int64_t partial_raw_ = 0;
  bool skip_lf_ = false;  // the partial line ended with a CR at the end of a block
  // The head: message lines with LF ends, in chunks.
  static constexpr size_t kHeadChunk = 1 << 20;
  std::vector<std::string> head_;
  size_t head_size_ = 0;
  size_t head_cost_ = 0;
  bool head_closed_ = false;
  int64_t head_lines_ = 0;
  int64_t head_raw_ = 0;
  std::deque<HeadLine> head_window_;  // its last lines
  // Past the head: the lines counted, and the last few kept in a ring,
  // oldest first from tail_first_.
  int64_t after_head_lines_ = 0;
  int64_t after_head_raw_ = 0;
  TailLine tail_[kTailLines];
  size_t tail_count_ = 0;
  size_t tail_first_ = 0;
};

}  // namespace checkjudge
