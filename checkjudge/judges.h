// Every judge checkjudge answers, under the name an organiser calls it by:
// how that judge calls its checker, the exit codes it reads, where it reads
// the message and how much of it it keeps. One row a judge, so that adding
// a judge is adding a row.
#pragma once

#include <cstddef>
#include <string_view>

namespace checkjudge {

/// The ways judges call a checker: which arguments are which file, and the
/// channels they read the verdict from.
enum class Protocol {
  kTestlib,  // input output answer [result [-appes]]; exit code, standard error
  kKattis,   // input answer feedback_dir < output; 42/43, the feedback directory
  kEjudge,   // input output [correct]; exit code, standard error
  kCms,      // input correct contestant; score on standard output
  kHustoj,   // input answer output; exit code
  kQduoj,    // input output; exit code
  kSio2,     // input output hint; three lines on standard output
};

/// How a judge counts what it keeps of a message.
enum class Measure {
  kBytes,
  kCharacters,  // Unicode code points
  kUtf16Units,  // as a JavaScript string counts them
};

/// What a contestant may see under judges that show a team message.
enum class TeamMessage { kHeadline, kReport, kNone };

/// What a judge reads beyond its exit codes, as flags of JudgeRow::reads.
enum JudgeReads : unsigned {
  kTestlibWords = 1,       // the message opens with testlib's word for the verdict
  kTeamMessage = 2,        // teammessage.txt beside judgemessage.txt
  kFeedbackLine = 4,       // one short UTF-8 feedback line on standard output (DMOJ)
  kQuietJudgeError = 8,    // a judge error leaves standard error empty: the
                           // judge's own sign of a checker that failed
  kCompilesChecker = 16,   // the judge builds its checker from one source
  kJudgementDetails = 32,  // judgementdetails.txt for the judges (PC^2)
  kJuryChannel = 64,       // a channel that only the jury reads
};

struct JudgeRow {
  const char* name;   // checkjudge's first argument: "hydro"
  const char* judge;  // the judge as organisers know it
  Protocol protocol;
  // The exit codes of the four verdicts.
  int accepted, wrong_answer, presentation_error, judge_error;
  size_t budget;     // what the judge keeps of a message
  Measure measure;   // ... counted so
  unsigned reads;    // JudgeReads
  const char* note;  // what the judge does that the row does not say

  bool Reads(JudgeReads what) const { return (reads & what) != 0; }
};

/// The row of the judge called `name`, or null.
const JudgeRow* FindJudge(std::string_view name);

/// Every row, in the order `--judges` lists them; `count` gets how many.
const JudgeRow* AllJudges(size_t* count);

/// The judge's arguments as its usage line gives them.
const char* ProtocolArguments(Protocol protocol);

/// The name of a protocol in a listing: "testlib", "kattis", ...
const char* ProtocolWord(Protocol protocol);

}  // namespace checkjudge
