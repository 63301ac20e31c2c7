// How each judge wants its verdict: an exit code, and the message on the
// channel it reads (standard error, a result file, the feedback directory,
// standard output).
#pragma once

#include <string>

#include "checkjudge/command_line.h"
#include "checkjudge/message.h"
#include "checkjudge/verdict.h"

namespace checkjudge {

/// What checkjudge hands back to the judge.
struct Delivery {
  int exit_code = 0;
  int failed_exit_code = 0;  // the judge error, should the file not be written
  std::string standard_output;
  std::string standard_error;
  std::string file_path;  // a file to write, when not empty
  std::string file_content;
};

/// The bytes a message may take under the protocol of `invocation`:
/// --message-limit, or what the judge keeps of a message by default.
size_t MessageBudget(const Invocation& invocation);

/// How the protocol of `invocation` counts a message line: with the prefix
/// it puts before each, or as escaped in its XML result file.
LineCost MessageCost(const Invocation& invocation);

/// The delivery of `verdict` with `message` (UTF-8, LF line ends) under the
/// protocol of `invocation`; a message for one channel moves there whole.
Delivery Deliver(const Invocation& invocation, Verdict verdict, std::string message);

/// The delivery of a judge error when the command line itself is wrong and
/// only the protocol could be read; `protocol` may be unknown.
Delivery DeliverUsageError(const std::string& protocol, const std::string& message);

}  // namespace checkjudge
