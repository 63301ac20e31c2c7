// From what a checker left behind to the judge's verdict and its message.
#pragma once

#include <string>

namespace checkjudge {

enum class Verdict { kAccepted, kWrongAnswer, kPresentationError, kJudgeError };

/// What a run of a checker gave.
struct Outcome {
  bool segcheck = false;        // otherwise codecheck
  bool ran = false;             // the checker ran and exited by itself
  int exit_code = 0;
  std::string report;           // code page 866: segcheck's standard output
                                // or codecheck's res.txt
  std::string message;          // codecheck's standard output (the
                                // runtime-error message)
  bool input_malformed = false; // checkjudge's own reading of input.txt
  bool output_missing = false;  // the contestant's output could not be read
  std::string trouble;          // what went wrong around the checker
};

/// The verdict and the first line of the message (UTF-8, no line end).
struct Judgement {
  Verdict verdict = Verdict::kJudgeError;
  std::string headline;
};

Judgement Judge(const Outcome& outcome);

/// The English word for a verdict.
const char* VerdictName(Verdict verdict);

/// Code page 866 text as UTF-8 with LF line ends; the bell byte is dropped.
std::string Cp866ToUtf8(const std::string& text);

/// The whole message: the headline, the report and the runtime-error
/// message, UTF-8 with LF line ends.
std::string MessageText(const Judgement& judgement, const Outcome& outcome);

}  // namespace checkjudge
