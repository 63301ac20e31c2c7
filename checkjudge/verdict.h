// From what a checker's run left to the judge's verdict and its first line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checkjudge/text.h"

namespace checkjudge {

enum class Verdict { kAccepted, kWrongAnswer, kPresentationError, kJudgeError };

/// The longest first line of a message, in bytes.
inline constexpr size_t kHeadlineLimit = 120;

/// What the verdict needs of a report, kept as the report streams past one
/// line at a time: a few lines, each cut to a short length, so it takes the
/// same room for a report of any size.
class ReportFacts {
 public:
  /// The first bytes of a line that the facts look at.
  static constexpr size_t kLineStart = 161;

  /// Takes the next line of the report (code page 866, without its end), or
  /// its first kLineStart bytes.
  void Take(std::string_view line);

  /// Whether a line can still matter that has no byte from "a" up (no small
  /// letter, nothing of code page 866's own) and is not the report's first
  /// or second: otherwise such lines need only be counted (with Count), the
  /// last of them taken.
  bool WantsPlainLines() const {
    return lines_ < 2 || first_error_.empty() || (verdict_seen_ && !after_taken_);
  }
  /// Counts lines that WantsPlainLines does not want.
  void Count(int64_t lines) { lines_ += lines; }

  int64_t lines() const { return lines_; }
  const std::string& second_line() const { return second_; }
  const std::string& last_line() const { return last_; }
  /// codecheck's verdict line: the first that passes or fails the answer.
  const std::string& codecheck_verdict() const { return verdict_; }
  /// The line right after codecheck's verdict line (the length figures).
  const std::string& after_verdict() const { return after_verdict_; }
  /// codecheck's first error line.
  const std::string& first_error() const { return first_error_; }
  /// segcheck's message about its command line.
  const std::string& argument_message() const { return argument_message_; }
  /// A runtime-error message that came with the report (segcheck's).
  const std::string& runtime_error() const { return runtime_error_; }

 private:
  int64_t lines_ = 0;
  bool verdict_seen_ = false;
  bool after_taken_ = false;
  std::string second_, last_, verdict_, after_verdict_, first_error_, argument_message_,
      runtime_error_;
};

/// What a run of a checker gave.
struct Outcome {
  bool segcheck = false;  // otherwise codecheck
  bool ran = false;       // the checker reached one of its ends
  int exit_code = 0;
  ReportFacts report;            // of segcheck's standard output or res.txt
  std::string message;           // codecheck's standard output, code page 866
  bool input_malformed = false;  // a malformed number in the task input
  bool output_missing = false;   // the contestant left no output file
  std::string trouble;           // what went wrong around the checker (UTF-8)
};

/// The verdict and the first line of the message (UTF-8, no line end, at
/// most kHeadlineLimit bytes).
struct Judgement {
  Verdict verdict = Verdict::kJudgeError;
  std::string headline;
};

Judgement Judge(const Outcome& outcome);

/// The English word for a verdict.
const char* VerdictName(Verdict verdict);

/// A printable text as the first line of a message, at most `limit`
/// bytes: cut between two words, never inside one, so every figure stays
/// whole; only a first word longer than all that room is cut inside it, and
/// marked.
std::string Headline(std::string line, size_t limit = kHeadlineLimit);

}  // namespace checkjudge
