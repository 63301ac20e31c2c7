// How each contest judge reads a checker's run: the verdict it gives, the
// score, and the texts it shows the contestant and the jury, after its own
// cut and decoding. `checkjudge preview` runs a checker and shows this, so a
// problem setter sees what a judge will make of the checker's answer before
// the judge does.
//
// Every judge here is modelled on what its own public code does with the
// channels a checker leaves (exit code, standard output, standard error,
// files); a judge that also looks at the contestant's program (time, its
// exit code, an empty output) is modelled as if the program ran well. A test
// is taken to be worth 100 points wherever the judge scales a checker's
// score by the test's worth.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace checkjudge {

/// What a checker's run left behind.
struct CheckerRun {
  /// The exit code; a negative value -N means the checker was killed by
  /// signal N.
  int exit_code = 0;
  std::string standard_output, standard_error;
  /// File name -> content: the feedback directory's files
  /// ("judgemessage.txt", "teammessage.txt", "score.txt",
  /// "judgeerror.txt", "judgement.txt", "judgementdetails.txt") and the
  /// result file of a judge that passes one (any other name).
  std::map<std::string, std::string> files;
};

/// What a judge makes of a checker's run.
struct JudgeView {
  /// The judge's own word for the verdict ("Accepted", "Wrong Answer",
  /// "System Error", ...).
  std::string verdict;
  /// The test's score as the judge derives it, where it derives one.
  std::optional<double> score;
  /// The texts the contestant and the jury are shown, as the judge keeps
  /// them (bytes; a judge that does not decode may keep invalid UTF-8).
  std::string contestant;
  std::string jury;
};

/// Whether PreviewJudge knows `judge` (one of checkjudge's judge names).
bool KnownJudge(std::string_view judge);

/// What `judge` makes of `run`. `judge` must be known.
JudgeView PreviewJudge(std::string_view judge, const CheckerRun& run);

/// One JSON object with the keys verdict, score (null when there is none),
/// contestant and jury. The output is valid UTF-8: a byte that is not part
/// of valid UTF-8 in a text is written as U+FFFD.
std::string JudgeViewJson(const JudgeView& view);

}  // namespace checkjudge
