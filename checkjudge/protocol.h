// How each judge wants its verdict: an exit code, and the message on the
// channel it reads (standard error, a result file, the feedback directory,
// standard output).
#pragma once

#include <string>
#include <vector>

#include "checkjudge/command_line.h"
#include "checkjudge/message.h"
#include "checkjudge/verdict.h"

namespace checkjudge {

/// A file checkjudge writes for the judge.
struct DeliveredFile {
  std::string path;
  std::string content;
  std::string what;  // how a message names it: "the result file"
};

/// What checkjudge hands back to the judge.
struct Delivery {
  int exit_code = 0;
  int failed_exit_code = 0;  // the judge error, should a file not be written
  std::string standard_output;
  std::string standard_error;
  std::vector<DeliveredFile> files;  // written in this order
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
/// only the judge's name could be read; `name` may be no judge's.
Delivery DeliverUsageError(const std::string& name, const std::string& message);

/// The delivery of a judge error on the channel the judge always reads,
/// when a file of `delivered` could not be written: `message` in the
/// judge's words, with `delivered`'s exit code for a failed delivery.
Delivery DeliverFailedDelivery(const Invocation& invocation, const Delivery& delivered,
                               const std::string& message);

/// The longest headline the judge of `invocation` shows whole, in bytes.
size_t HeadlineRoom(const Invocation& invocation);

/// One line per judge for --judges: its name, the judge, the convention
/// and what it keeps of a message.
std::string JudgeListing();

}  // namespace checkjudge
