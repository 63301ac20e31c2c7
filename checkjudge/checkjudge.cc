#include "checkjudge/checkjudge.h"


#include <cstdio>

#include "checkjudge/command_line.h"
#include "checkjudge/protocol.h"
#include "checkjudge/system.h"
#include "checkjudge/verdict.h"
#include "chkio/failure.h"
#include "chkio/text_reader.h"

namespace checkjudge {
namespace {

constexpr char kVersion[] = "checkjudge 1.0\n";

void Say(FILE* stream, const std::string& text) { WriteMessage(stream, text); }

// Reads the staged task input as the checker will, with the same reader, so
// a malformed number in it is told from one in the contestant's output.
bool InputIsMalformed(const std::string& path, bool segcheck) {
  static chkio::TextReader reader;
  reader.Reset();
  chkio::PendingFailure = 0;
  reader.Open(path.c_str());
  int32_t count = reader.ReadNumber();
  reader.SkipLine();
  if (segcheck) {
    // The count and the segments, as 16-bit values like segcheck keeps them.
    int16_t segments = static_cast<int16_t>(static_cast<uint16_t>(count));
    for (int i = 1; i <= segments && chkio::PendingFailure == 0; ++i) {
      reader.ReadNumber();
      reader.ReadNumber();
      reader.SkipLine();
    }
  }
  bool malformed = chkio::PendingFailure == 106;
  if (reader.IsOpen()) reader.Close();
  chkio::PendingFailure = 0;
  return malformed;
}

// "segcheck" or "codecheck" from the program's file name, or empty.
std::string CheckerKind(const std::string& path) {
  std::string name = path.substr(path.find_last_of(kPathSeparators) + 1);
  for (const char* kind : {"segcheck", "codecheck"}) {
    if (name.rfind(kind, 0) == 0) return kind;
  }
  return "";
}

// Runs the checker over the staged files and gathers what it left.
Outcome RunChecker(const Invocation& invocation, const std::string& program,
                   const std::string& directory) {
  Outcome outcome;
  outcome.segcheck = CheckerKind(program) == "segcheck";
  bool missing = false;
  std::string error;
  if (!StageFile(invocation.input, directory + "/input.txt", invocation.raw, &missing, &error)) {
    outcome.trouble = "the task input cannot be read (" + error + ")";
    return outcome;
  }
  if (!StageFile(invocation.output, directory + "/output.txt", invocation.raw, &missing,
                 &error)) {
    if (missing) {
      outcome.output_missing = true;
    } else {
      outcome.trouble = error;
    }
    return outcome;
  }
  if (InputIsMalformed(directory + "/input.txt", outcome.segcheck)) {
    outcome.input_malformed = true;
    return outcome;
  }
  std::vector<std::string> arguments;
  if (outcome.segcheck) arguments.push_back(*invocation.test);
  const std::string captured = directory + "/checker-output";
  RunResult run =
      RunProgram(program, arguments, directory, captured, invocation.timeout_seconds);
  std::string printed = ReadWholeFile(captured);
  outcome.report = outcome.segcheck ? printed : ReadWholeFile(directory + "/res.txt");
  if (!outcome.segcheck) outcome.message = printed;
  if (!run.error.empty()) {
    outcome.trouble = run.error;
  } else if (run.timed_out) {
    outcome.trouble = "the checker ran longer than the time limit and was killed";
  } else if (StopSignal() != 0) {
    outcome.trouble = "checkjudge was told to stop";
  } else if (!run.exited) {
    outcome.trouble = "the checker was ended by signal " + std::to_string(run.signal);
  }
  outcome.ran = run.exited;
  outcome.exit_code = run.exit_code;
  return outcome;
}

// Hands the verdict over; a message that cannot be written where the judge
// reads it makes the run a judge error, never a silent verdict.
int Hand(const Delivery& delivery) {
  int exit_code = delivery.exit_code;
  if (!delivery.file_path.empty() &&
      !WriteWholeFile(delivery.file_path, delivery.file_content)) {
    Say(stderr, "judge error: checkjudge cannot write " + delivery.file_path + "\n");
    exit_code = delivery.failed_exit_code;
  }
  Say(stdout, delivery.standard_output);
  Say(stderr, delivery.standard_error);
  return exit_code;
}

}  // namespace

int RunCheckjudge(const std::vector<std::string>& arguments) {
  ParseResult parsed = ParseCommandLine(arguments);
  if (parsed.help) {
    Say(stdout, kUsage);
    return 0;
  }
  if (parsed.version) {
    Say(stdout, kVersion);
    return 0;
  }
  if (!parsed.invocation) {
    return Hand(DeliverUsageError(arguments.empty() ? "" : arguments[0],
                                  "judge error: " + parsed.error + "\n" + kUsage));
  }
  const Invocation& invocation = *parsed.invocation;
  CatchStopSignals();

  Outcome outcome;
  std::string program = FindProgram(invocation.program);
  std::string kind = CheckerKind(program);
  std::string directory;
  if (program.empty()) {
    outcome.trouble = "no program " + invocation.program + " beside checkjudge or on PATH";
  } else if (kind.empty()) {
    outcome.trouble = "the program " + program + " is neither segcheck nor codecheck";
  } else if (kind == "segcheck" && !invocation.test) {
    outcome.trouble = "segcheck needs a test number (--test N)";
  } else {
    std::string error;
    std::string base = invocation.workdir.empty() ? DefaultWorkdir() : invocation.workdir;
    directory = MakeRunDirectory(base, &error);
    if (directory.empty()) {
      outcome.trouble = error;
    } else {
      outcome = RunChecker(invocation, program, directory);
    }
  }
  if (!directory.empty()) {
    if (invocation.keep) {
      Say(stderr, "checkjudge: the run directory is " + directory + "\n");
    } else {
      RemoveRunDirectory(directory);
    }
  }
  // A judge that stops the run itself gets no verdict, as if the signal had
  // ended checkjudge, but the checker is gone and the directory removed.
  if (StopSignal() != 0) return 128 + StopSignal();
  Judgement judgement = Judge(outcome);
  return Hand(Deliver(invocation, judgement.verdict, MessageText(judgement, outcome)));
}

}  // namespace checkjudge
