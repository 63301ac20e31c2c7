#include "checkjudge/command_line.h"

#include <cstdlib>
#include <string>

namespace checkjudge {

const char kUsage[] =
    "usage: checkjudge JUDGE PROGRAM [OPTIONS] JUDGE-ARGUMENTS...\n"
    "       checkjudge preview JUDGE PROGRAM [--json] [OPTIONS] input output [answer]\n"
    "       checkjudge --judges | --help | --version   (alone)\n"
    "\n"
    "Runs segcheck or codecheck as a judge's checker and answers in its terms.\n"
    "\n"
    "JUDGE names the judge (--judges lists each with what it keeps of a\n"
    "message); the judge's arguments:\n"
    "  testlib, polygon, pcms2, contester, hydro, libreoj, uoj, dmoj:\n"
    "           [--testset S] [--group G] input output answer [result [-appes]]\n"
    "  kattis, domjudge, pc2:\n"
    "           input answer feedback_dir [args] < contestant_output\n"
    "  ejudge   input output [correct [more...]]\n"
    "  cms      input correct contestant [more...]\n"
    "  hustoj   input answer output\n"
    "  qduoj    input output\n"
    "  sio2     input output hint [more...]\n"
    "PROGRAM is segcheck or codecheck, or a path whose file name begins\n"
    "with one of them; the checker runs inside checkjudge.\n"
    "preview runs the checker on the files as JUDGE would and prints what\n"
    "that judge records and shows (--json: one JSON object).\n"
    "\n"
    "options:\n"
    "  --test N           segcheck's test number (also among kattis's args)\n"
    "  --raw              hand the files over byte for byte (no CR LF)\n"
    "  --timeout SECONDS  stop a check still running then: judge error\n"
    "  --message-limit BYTES\n"
    "                     the longest message (default: what the judge keeps)\n"
    "  --team-message headline|report|none\n"
    "                     what teammessage.txt shows a contestant (kattis,\n"
    "                     domjudge, pc2; default: the headline)\n"
    "  --workdir DIR      where the private run directory is made\n"
    "                     (default: TMPDIR, then /tmp, then .)\n"
    "  --keep             leave the run directory and print its path\n"
    "  --confined         run with no file written, no directory, no thread, no\n"
    "                     timer, no signal handler (QDUOJ's sandbox): no --timeout,\n"
    "                     and a signal ends the run as the system does, no verdict\n";

namespace {

// A number as both numeric options take it: decimal digits, and for a
// time a fraction after a point; no blanks, sign, exponent or other base.
bool PlainNumber(const std::string& text, bool fraction) {
  size_t point = fraction ? text.find('.') : std::string::npos;
  std::string whole = text.substr(0, point);
  std::string part = point == std::string::npos ? "" : text.substr(point + 1);
  auto digits = [](const std::string& s) {
    return s.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digits(whole) || !digits(part)) return false;
  return !whole.empty() && (point == std::string::npos || !part.empty());
}

// The bounds of --message-limit: room for a headline and a line or two,
// and no more than a message held in memory should take.
constexpr unsigned long long kSmallestMessage = 256;
constexpr unsigned long long kLargestMessage = 1ull << 30;

// The longest --timeout: eleven days and more, far beyond any check, and a
// whole number of seconds that every system's timer takes.
constexpr double kLongestTimeout = 1e6;

ParseResult Error(std::string text) {
  ParseResult result;
  result.error = std::move(text);
  return result;
}

}  // namespace

namespace {

// The judge's arguments as `judge` passes them for preview's files.
std::vector<std::string> PreviewArguments(const JudgeRow& judge, const std::string& input,
                                          const std::string& output, const std::string& answer) {
  switch (judge.protocol) {
    case Protocol::kTestlib:
      if (std::string_view(judge.name) == "pcms2") {
        return {input, output, answer, "result.xml", "-appes"};
      }
      return {input, output, answer};
    case Protocol::kKattis:
      return {input, answer, "."};
    case Protocol::kEjudge:
      return {input, output, answer};
    case Protocol::kCms:
      return {input, answer, output};
    case Protocol::kHustoj:
      return {input, answer, output};
    case Protocol::kQduoj:
      return {input, output};
    case Protocol::kSio2:
      return {input, output, answer};
  }
  return {};
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  // Only alone: among a judge's arguments they would read as a verdict.
  ParseResult alone;
  if (arguments.size() == 1 && arguments[0] == "--help") alone.help = true;
  if (arguments.size() == 1 && arguments[0] == "--version") alone.version = true;
  if (arguments.size() == 1 && arguments[0] == "--judges") alone.judges = true;
  if (alone.help || alone.version || alone.judges) return alone;
  bool preview = !arguments.empty() && arguments[0] == "preview";
  size_t first = preview ? 1 : 0;  // the judge's name
  if (arguments.size() < first + 2) {
    return Error(preview ? "preview needs a judge, a program, an input and an output"
                         : "a judge and a program are needed");
  }
  const JudgeRow* judge = FindJudge(arguments[first]);
  if (judge == nullptr) {
    return Error("unknown judge '" + arguments[first] + "' (checkjudge --judges lists them)");
  }
  Invocation invocation;
  invocation.judge = judge;
  invocation.protocol = judge->protocol;
  invocation.program = arguments[first + 1];

  // Options may stand anywhere after the program; the rest are the judge's.
  std::vector<std::string> files;
  bool json = false;
  for (size_t i = first + 2; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    auto value = [&](std::string* into) {
      if (i + 1 >= arguments.size()) return false;
      *into = arguments[++i];
      return true;
    };
    std::string text;
    if (argument == "--test") {
      if (!value(&text)) return Error("--test needs a number");
      invocation.test = text;
    } else if (argument == "--raw") {
      invocation.raw = true;
    } else if (argument == "--keep") {
      invocation.keep = true;
    } else if (argument == "--confined") {
      invocation.confined = true;
    } else if (preview && argument == "--json") {
      json = true;
    } else if (argument == "--workdir") {
      if (!value(&invocation.workdir) || invocation.workdir.empty()) {
        return Error("--workdir needs a directory");
      }
    } else if (argument == "--timeout") {
      if (!value(&text)) return Error("--timeout needs a number of seconds");
      // Also bounds what the timer is set from.
      invocation.timeout_seconds = PlainNumber(text, true) ? std::strtod(text.c_str(), nullptr) : 0;
      if (!(invocation.timeout_seconds > 0) || !(invocation.timeout_seconds <= kLongestTimeout)) {
        return Error("--timeout needs a number of seconds above 0 and at most " +
                     std::to_string(static_cast<long>(kLongestTimeout)));
      }
    } else if (invocation.protocol == Protocol::kTestlib &&
               (argument == "--testset" || argument == "--group")) {
      // testlib takes these anywhere for a checker that asks for its test's
      // set or group; segcheck and codecheck need neither.
      if (!value(&text) || (argument == "--testset" && text.empty())) {
        return Error(argument + " needs a " + argument.substr(2));
      }
    } else if (argument == "--message-limit") {
      if (!value(&text)) return Error("--message-limit needs a number of bytes");
      // Counted so that no number of digits wraps round.
      unsigned long long bytes = 0;
      for (char c : PlainNumber(text, false) ? text : std::string()) {
        bytes = bytes > kLargestMessage ? bytes : bytes * 10 + static_cast<unsigned>(c - '0');
      }
      if (bytes < kSmallestMessage || bytes > kLargestMessage) {
        return Error("--message-limit needs a number of bytes from " +
                     std::to_string(kSmallestMessage) + " to " + std::to_string(kLargestMessage));
      }
      invocation.message_limit = static_cast<size_t>(bytes);
    } else if (argument == "--team-message") {
      if (!value(&text)) text.clear();
      if (text == "headline") {
        invocation.team_message = TeamMessage::kHeadline;
      } else if (text == "report") {
        invocation.team_message = TeamMessage::kReport;
      } else if (text == "none") {
        invocation.team_message = TeamMessage::kNone;
      } else {
        return Error("--team-message needs headline, report or none");
      }
    } else {
      files.push_back(argument);
    }
  }

  std::string preview_output;  // kattis reads it on standard input
  if (preview) {
    if (files.size() < 2 || files.size() > 3) {
      return Error("preview passes: input output [answer]");
    }
    preview_output = files[1];
    files = PreviewArguments(*judge, files[0], files[1], files.size() > 2 ? files[2] : "");
  }
  invocation.files = files;
  // The files each judge passes, and the count it passes at least.
  size_t input = 0, output = 1, answer = std::string::npos, needed = 3;
  std::string usage = std::string(judge->name) + " passes: " + ProtocolArguments(judge->protocol);
  switch (invocation.protocol) {
    case Protocol::kTestlib:
      usage = std::string(judge->name) + " passes: input output answer [result [-appes]]";
      answer = 2;
      if (files.size() >= 4) invocation.result_file = files[3];
      if (files.size() >= 5) invocation.appes = files[4] == "-appes" || files[4] == "-APPES";
      break;
    case Protocol::kKattis:
      usage = std::string(judge->name) + " passes: input answer feedback_dir [args]";
      output = std::string::npos, answer = 1;
      if (files.size() >= 3) invocation.feedback_dir = files[2];  // "--test N" may follow
      break;
    case Protocol::kEjudge:
      usage = "ejudge passes: input output [correct]";
      needed = 2;
      if (files.size() >= 3) answer = 2;
      break;
    case Protocol::kCms:
      usage = "cms passes: input correct contestant";
      output = 2, answer = 1;
      break;
    case Protocol::kHustoj:
      output = 2, answer = 1;
      break;
    case Protocol::kQduoj:
      needed = 2;
      break;
    case Protocol::kSio2:
      answer = 2;
      break;
  }
  if (files.size() < needed) return Error(usage);
  invocation.input = files[input];
  if (output != std::string::npos) invocation.output = files[output];
  if (answer != std::string::npos) invocation.answer = files[answer];
  if (preview && invocation.protocol == Protocol::kKattis) invocation.output = preview_output;
  // preview may go without a correct answer: only segcheck's test number
  // is read from it.
  if (preview && invocation.answer.empty()) answer = std::string::npos;
  // An empty argument where a file is passed names no file: standard
  // input or the current directory would be taken in its place.
  std::vector<size_t> named = {input, output, answer};
  if (invocation.protocol == Protocol::kTestlib && files.size() >= 4) named.push_back(3);
  if (invocation.protocol == Protocol::kKattis) named.push_back(2);  // feedback_dir
  for (size_t at : named) {
    if (at != std::string::npos && files[at].empty()) {
      return Error("an empty argument where " + std::string(judge->name) + " passes a file");
    }
  }
  // QDUOJ's sandbox kills a checker at its first thread, handler or file
  // written: its runs are confined.
  if (invocation.protocol == Protocol::kQduoj) invocation.confined = true;
  // What a confined run could not keep to: a timer, a run directory, a file.
  if (invocation.confined &&
      (invocation.timeout_seconds > 0 || invocation.keep || !invocation.workdir.empty() ||
       !invocation.result_file.empty() || !invocation.feedback_dir.empty())) {
    return Error(
        "a confined run (--confined, or qduoj) takes no --timeout, --keep or "
        "--workdir, nor a result file or feedback directory: it sets no timer and "
        "writes no file");
  }
  ParseResult result;
  result.preview = preview;
  result.json = json;
  result.invocation = std::move(invocation);
  return result;
}

}  // namespace checkjudge
