// The run of checkjudge: reads the judge's command line, runs the checker
// inside itself over the judge's files, and hands the verdict back in that
// judge's terms, or shows what the judge would make of it (preview).
#include "checkjudge/checkjudge.h"

#include <cstdio>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "checkjudge/command_line.h"
#include "checkjudge/judge_platform.h"
#include "checkjudge/message.h"
#include "checkjudge/preview.h"
#include "checkjudge/protocol.h"
#include "checkjudge/system.h"
#include "checkjudge/verdict.h"
#include "chkio/failure.h"
#include "chkio/text_reader.h"

namespace checkjudge {
namespace {

constexpr char kOutOfMemory[] = "judge error: checkjudge ran out of memory\n";

// The build gives the one version of the whole package.
constexpr char kVersion[] = "checkjudge " CHECKERS_VERSION "\n";

// The time limit as a user wrote it: "0.5 s", "30 s".
std::string Seconds(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

bool Say(FILE* stream, const std::string& text) { return WriteMessage(stream, text); }

// "segcheck" or "codecheck" from the program's file name, when this
// program holds that checker; empty otherwise.
std::string CheckerKind(const std::string& path, const Checkers& checkers) {
  std::string name = path.substr(path.find_last_of(kPathSeparators) + 1);
  if (checkers.segcheck != nullptr && name.rfind("segcheck", 0) == 0) return "segcheck";
  if (checkers.codecheck != nullptr && name.rfind("codecheck", 0) == 0) return "codecheck";
  return "";
}

// The line that names the checker which judged and its source's revision,
// for the jury: an archive tells years later what judged a contest. Empty
// where the judge shows the contestant all it keeps, or keeps too little.
std::string JuryLine(const Invocation& invocation, const std::string& kind) {
  if (!invocation.judge->Reads(kJuryChannel) || MessageBudget(invocation) < 512) return "";
  return (kind.empty() ? std::string("checkjudge") : kind) +
         " " CHECKERS_VERSION ", answer-checkers revision " CHECKERS_REVISION "\n";
}

// segcheck's test number, or why none is known.
struct TestNumber {
  std::string test;
  std::string missing;  // what the judge left out, when `test` is empty
};

// The test whose answer size the correct answer in `path` has, read as
// the checkers read numbers; `opened` tells whether the file could be read.
TestNumber TestOfAnswer(const std::string& path, bool* opened) {
  static chkio::TextReader reader;
  reader.Reset();
  chkio::PendingFailure = 0;
  reader.Open(path.c_str());
  *opened = reader.IsOpen();
  int32_t count = *opened ? reader.ReadNumber() : 0;
  bool read = *opened && chkio::PendingFailure == 0;
  if (*opened) reader.Close();
  chkio::PendingFailure = 0;
  if (!*opened) return {"", "the correct answer " + path + " cannot be read"};
  if (!read) return {"", "the correct answer " + path + " holds no count"};
  switch (count) {
    case 2:
      return {"1", ""};
    case 4:
      return {"2", ""};
    case 167:
      return {"3", ""};  // test 4 has the same size and the same check
  }
  return {"", "the correct answer " + path + " holds " + std::to_string(count) +
                  " segments, not 2, 4 or 167"};
}

// QDUOJ passes no correct answer, but its importer leaves N.out beside
// N.in; failing that, a test's input named 1.in to 4.in tells the test.
TestNumber TestBesideInput(const std::string& input) {
  std::string name = input.substr(input.find_last_of(kPathSeparators) + 1);
  if (name.size() > 3 && name.compare(name.size() - 3, 3, ".in") == 0) {
    bool opened = false;
    TestNumber found = TestOfAnswer(input.substr(0, input.size() - 3) + ".out", &opened);
    if (opened) return found;
    if (name.size() == 4 && name[0] >= '1' && name[0] <= '4') return {name.substr(0, 1), ""};
  }
  return {"",
          "no correct answer is passed, none is beside the input as N.out, and the "
          "input is not named 1.in to 4.in"};
}

// segcheck's test number when the judge passes none: the test whose answer
// size the correct answer has; with no correct-answer file (none passed,
// or none there) ejudge's own test number, which is the index of the test
// in ejudge's list and not segcheck's test, so it only comes second; then
// the test a judge program was built for.
TestNumber FindTestNumber(const Invocation& invocation, const Checkers& checkers) {
  TestNumber found;
  bool opened = false;
  if (!invocation.answer.empty()) {
    found = TestOfAnswer(invocation.answer, &opened);
  } else if (invocation.protocol == Protocol::kQduoj) {
    found = TestBesideInput(invocation.input);
    opened = !found.test.empty();
  } else {
    found.missing = "no correct answer is passed";
  }
  if (!opened && invocation.protocol == Protocol::kEjudge) {
    std::string test = EnvironmentValue("EJUDGE_TEST_NUM");
    if (!test.empty()) return {test, ""};
  }
  if (found.test.empty() && !opened && checkers.fallback_test != nullptr &&
      *checkers.fallback_test != '\0') {
    return {checkers.fallback_test, ""};
  }
  return found;
}

// Runs the checker inside checkjudge over the judge's open files.
void RunChecker(const Invocation& invocation, const RunFiles& files, const std::string& test,
                const Checkers& checkers, bool segcheck, MessageBuilder& report, Outcome* outcome) {
  JudgePlatform platform(chkio::RealPlatform(), files, report);
  // The checkers' platform is this one until the run ends, however it ends.
  struct Restore {
    chkio::Platform* before;
    ~Restore() { chkio::SetPlatform(before); }
  } restore{chkio::SetPlatform(&platform)};
  try {
    if (segcheck) {
      const char* argv[] = {"segcheck", test.c_str(), nullptr};
      checkers.segcheck(2, argv);
    } else {
      checkers.codecheck();
    }
  } catch (const CheckerEnded& end) {
    outcome->ran = true;
    outcome->exit_code = end.exit_code;
  }
  report.Finish();
  outcome->report = report.facts();
  outcome->message = platform.printed();
  outcome->input_malformed = outcome->exit_code == 106 && platform.input_open();
  if (!platform.trouble().empty()) outcome->trouble = platform.trouble();
  // A task input with no number (empty, blank) is no task's: the judge's.
  if (outcome->ran && platform.input_blank() && outcome->trouble.empty()) {
    outcome->trouble = "the task input holds no number";
  }
  if (invocation.keep && !platform.workdir_note().empty()) {
    Say(stderr, Printable("checkjudge: " + platform.workdir_note()) + "\n");
  }
  if (invocation.keep && !platform.run_directory().empty()) {
    Say(stderr, "checkjudge: the run directory is " + platform.run_directory() + "\n");
  }
  platform.Finish();
}

// Writes a feedback or result file the way the checkers write theirs: a
// link, a directory or a file of two names under the name is refused.
bool WriteFeedback(const std::string& path, const std::string& content, std::string* error) {
  chkio::Platform& real = chkio::RealPlatform();
  chkio::Handle handle;
  chkio::FailureCode code = real.Create(path.c_str(), false, &handle);
  if (code == 5) {
    *error = "refused: a link, a directory or a file of two names is there, or no right";
    return false;
  }
  if (code == 0) {
    size_t put = 0;
    code = real.Write(handle, content.data(), content.size(), &put);
    if (code == 0 && put < content.size()) code = 101;
    chkio::FailureCode closed = real.Close(handle);
    if (code == 0) code = closed;
  }
  if (code != 0) *error = "failure code " + std::to_string(code);
  return code == 0;
}

// The usage text of a judge program: its own name and its judge's
// arguments, then checkjudge's options but the two that stand alone.
std::string JudgeProgramUsage(const std::string& name, const std::string& judge_name) {
  const JudgeRow* judge = FindJudge(judge_name);
  std::string arguments = judge == nullptr ? "" : ProtocolArguments(judge->protocol);
  std::string_view usage = kUsage;
  std::string_view options = usage.substr(usage.find("\noptions:\n") + 1);
  std::string checker = name.substr(0, name.find('-'));
  return "usage: " + name + " [OPTIONS] " + arguments + "\n\nRuns " + checker + " as " +
         (judge == nullptr ? judge_name : std::string(judge->judge)) +
         " runs its checker and answers in its terms.\n\n" + std::string(options);
}

// The message of a judge error that names `detail` in full: a short first
// line, then the detail whole, cut to what `budget` leaves.
std::string JudgeErrorMessage(const std::string& headline, const std::string& detail,
                              size_t budget) {
  std::string text = Headline(Printable("judge error: " + headline)) + "\n";
  size_t room = budget > text.size() + 1 ? budget - text.size() - 1 : 0;
  if (room > kMessageLineLimit) room = kMessageLineLimit;
  if (room > kCutMark.size()) text += FitLine(Printable(detail), room) + "\n";
  return text;
}

// Hands the verdict over; a message or score that cannot be written where
// the judge reads it makes the run a judge error, never a silent verdict,
// told on the channel that the judge always reads.
int Hand(const Delivery& delivery, const Invocation* invocation = nullptr) {
  std::string error;
  for (const DeliveredFile& file : delivery.files) {
    if (WriteFeedback(file.path, file.content, &error)) continue;
    std::string message =
        JudgeErrorMessage("checkjudge cannot write " + file.what, file.path + " (" + error + ")",
                          MessageBudget(*invocation));
    return Hand(DeliverFailedDelivery(*invocation, delivery, message));
  }
  int exit_code = delivery.exit_code;
  if (!delivery.standard_output.empty() && !Say(stdout, delivery.standard_output)) {
    Say(stderr, "judge error: checkjudge cannot write its verdict to standard output\n");
    exit_code = delivery.failed_exit_code;
  }
  Say(stderr, delivery.standard_error);
  return exit_code;
}

std::optional<Delivery> Check(const Invocation& invocation, const Checkers& checkers);

// What the judge of `invocation` will record of `delivery` and show, on
// standard output: as a few labelled lines, or one JSON object.
int Preview(const Invocation& invocation, const Delivery& delivery, bool json) {
  CheckerRun run;
  run.exit_code = delivery.exit_code;
  run.standard_output = delivery.standard_output;
  run.standard_error = delivery.standard_error;
  for (const DeliveredFile& file : delivery.files) {
    run.files[file.path.substr(file.path.find_last_of(kPathSeparators) + 1)] = file.content;
  }
  JudgeView view = PreviewJudge(invocation.judge->name, run);
  std::string text;
  if (json) {
    text = JudgeViewJson(view) + "\n";
  } else {
    char score[32] = "none";
    if (view.score) std::snprintf(score, sizeof score, "%g", *view.score);
    auto block = [](const std::string& shown) {
      return shown.empty() || shown.back() == '\n' ? shown : shown + "\n";
    };
    text = std::string("judge: ") + invocation.judge->judge + "\nverdict: " + view.verdict +
           "\nscore: " + score + "\n--- the contestant sees ---\n" + block(view.contestant) +
           "--- the jury sees ---\n" + block(view.jury);
  }
  return Say(stdout, text) ? 0 : 1;
}

// The whole run; RunCheckjudge adds what a failed allocation gives.
int Run(const std::vector<std::string>& arguments, const Checkers& checkers) {
  ParseResult parsed = ParseCommandLine(arguments);
  if (parsed.help) return Say(stdout, kUsage) ? 0 : 1;
  if (parsed.version) return Say(stdout, kVersion) ? 0 : 1;
  if (parsed.judges) return Say(stdout, JudgeListing()) ? 0 : 1;
  if (!parsed.invocation) {
    // The first line is kept short; when it is cut, the whole error follows.
    std::string error = Printable("judge error: " + parsed.error);
    std::string text = Headline(error) + "\n";
    if (text != error + "\n") text += FitLine(error, kMessageLineLimit) + "\n";
    std::string name = arguments.empty() ? "" : arguments[0];
    text += checkers.judge_program == nullptr ? kUsage
                                              : JudgeProgramUsage(checkers.judge_program, name);
    // preview answers an organiser, not a judge.
    if (name == "preview" && checkers.judge_program == nullptr) return Say(stderr, text), 2;
    return Hand(DeliverUsageError(name, text));
  }
  const Invocation& invocation = *parsed.invocation;
  std::optional<Delivery> delivery = Check(invocation, checkers);
  // A judge that stops the run itself gets no verdict, as if the signal had
  // ended checkjudge; the run directory is gone already.
  if (!delivery) return 128 + StopSignal();
  if (parsed.preview) return Preview(invocation, *delivery, parsed.json);
  return Hand(*delivery, &invocation);
}

// Runs the checker as the judge of `invocation` asked and gives what goes
// back to that judge; nothing when a stop signal ended the run.
std::optional<Delivery> Check(const Invocation& invocation, const Checkers& checkers) {
  if (invocation.confined) Confine();
  CatchStopSignals(invocation.timeout_seconds);

  Outcome outcome;
  // The jury's last line names the checker that judged, where the judge
  // has a channel of the jury's own; its room is kept from the start.
  std::string kind = CheckerKind(invocation.program, checkers);
  std::string jury_line = JuryLine(invocation, kind);
  size_t jury_cost = jury_line.empty() ? 0 : MessageCost(invocation)(jury_line);
  size_t budget = MessageBudget(invocation);
  MessageBuilder report(budget > 2 * jury_cost ? budget - jury_cost : budget,
                        MessageCost(invocation));
  outcome.segcheck = kind == "segcheck";
  std::string test = invocation.test ? *invocation.test : "";
  std::string test_missing;
  if (outcome.segcheck && test.empty()) {
    TestNumber found = FindTestNumber(invocation, checkers);
    test = found.test;
    test_missing = found.missing;
  }
  RunFiles files;
  files.raw = invocation.raw;
  files.keep = invocation.keep;
  files.confined = invocation.confined;
  files.workdirs = invocation.workdir.empty()
                       ? DefaultWorkdirs()
                       : std::vector<Workdir>{{invocation.workdir, "--workdir"}};
  files.report_on_standard_output = outcome.segcheck;
  std::string error;
  if (kind.empty()) {
    outcome.trouble = "the program " + invocation.program + " is neither segcheck nor codecheck";
  } else if (outcome.segcheck && test.empty()) {
    outcome.trouble = "segcheck needs a test number (--test N): " + test_missing;
  } else if (OpenEnd end = OpenJudgeFile(invocation.input, &files.input, &error);
             end != OpenEnd::kOpened) {
    if (end != OpenEnd::kStopped) outcome.trouble = "the task input cannot be read (" + error + ")";
  } else if (end = OpenJudgeFile(invocation.output, &files.output, &error);
             end != OpenEnd::kOpened) {
    // Only a missing file is the contestant's; the rest is the judge's.
    if (end == OpenEnd::kMissing) {
      outcome.output_missing = true;
    } else if (end == OpenEnd::kRefused) {
      outcome.trouble = "the contestant's output cannot be read (" + error + ")";
    }
  } else {
    RunChecker(invocation, files, test, checkers, outcome.segcheck, report, &outcome);
  }
  CloseJudgeFile(files.input);
  CloseJudgeFile(files.output);
  if (StopSignal() != 0) return std::nullopt;
  if (TimedOut() && outcome.trouble.empty()) {
    outcome.trouble =
        "the checker ran longer than the time limit of " + Seconds(invocation.timeout_seconds);
  }
  Judgement judgement = Judge(outcome);
  if (judgement.headline.size() > HeadlineRoom(invocation)) {
    judgement.headline = Headline(judgement.headline, HeadlineRoom(invocation));
  }
  // What the headline had no room for comes after the report.
  std::string after;
  std::string trouble = Printable(outcome.trouble);
  if (!trouble.empty() && judgement.headline.find(trouble) == std::string::npos) {
    after += trouble + "\n";
  }
  after += MessageLines(outcome.message);
  std::string message = report.Compose(judgement.headline, after);
  if (checkers.deliver != nullptr) {
    // The program hands the verdict over itself; nothing is left to write.
    Delivery handed;
    handed.exit_code = checkers.deliver(judgement.verdict, message + jury_line);
    return handed;
  }
  return Deliver(invocation, judgement.verdict, std::move(message), jury_line);
}

}  // namespace

int RunCheckjudge(const std::vector<std::string>& arguments, const Checkers& checkers) {
  try {
    return Run(arguments, checkers);
  } catch (const std::bad_alloc&) {
    // What is left open goes with the process; the run directory went as
    // the stack unwound.
    std::string name = arguments.empty() ? "" : arguments[0];
    return Hand(DeliverUsageError(name, kOutOfMemory));
  }
}

int AnswerWithoutHeap(const char* name) {
  // Grown by pages, the heap may still give the few bytes a delivery takes.
  LeanHeap();
  if (HeapAtHand(16 * 1024)) return Hand(DeliverUsageError(name, kOutOfMemory));
  // Not even those: the judge error's exit code, the message as it stands.
  const JudgeRow* judge = FindJudge(name);
  std::fputs(kOutOfMemory, stderr);
  return judge != nullptr ? judge->judge_error : 1;
}

}  // namespace checkjudge
