#include "checkjudge/command_line.h"

#include <cstdlib>
#include <string>

namespace checkjudge {

const char kUsage[] =
    "usage: checkjudge PROTOCOL PROGRAM [OPTIONS] JUDGE-ARGUMENTS...\n"
    "\n"
    "Runs segcheck or codecheck as a judge's checker and answers in its terms.\n"
    "\n"
    "PROTOCOL and the judge's arguments:\n"
    "  testlib  [--testset S] [--group G] input output answer [result [-appes]]\n"
    "  kattis   input answer feedback_dir [args] < contestant_output\n"
    "  ejudge   input output [correct [more...]]\n"
    "  cms      input correct contestant [more...]\n"
    "PROGRAM is segcheck or codecheck, or a path whose file name begins\n"
    "with one of them; the checker runs inside checkjudge.\n"
    "\n"
    "options:\n"
    "  --test N           segcheck's test number (also among kattis's args)\n"
    "  --raw              hand the files over byte for byte (no CR LF)\n"
    "  --timeout SECONDS  stop a check still running then: judge error\n"
    "  --message-limit BYTES\n"
    "                     the longest message (default: what the judge keeps)\n"
    "  --workdir DIR      where the private run directory is made\n"
    "                     (default: TMPDIR, then /tmp, then .)\n"
    "  --keep             leave the run directory and print its path\n"
    "  --confined         run with no file written, no directory, no thread, no\n"
    "                     timer, no signal handler (QDUOJ's sandbox); a signal\n"
    "                     then ends the run as the system does, with no verdict\n"
    "  --help, --version  (alone)\n";

namespace {

std::optional<Protocol> ProtocolNamed(const std::string& name) {
  if (name == "testlib") return Protocol::kTestlib;
  if (name == "kattis") return Protocol::kKattis;
  if (name == "ejudge") return Protocol::kEjudge;
  if (name == "cms") return Protocol::kCms;
  return std::nullopt;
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

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  // Only alone: among a judge's arguments they would read as a verdict.
  if (arguments.size() == 1 && arguments[0] == "--help") {
    return ParseResult{std::nullopt, true, false, ""};
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    return ParseResult{std::nullopt, false, true, ""};
  }
  if (arguments.size() < 2) return Error("a protocol and a program are needed");
  std::optional<Protocol> protocol = ProtocolNamed(arguments[0]);
  if (!protocol) return Error("unknown protocol '" + arguments[0] + "'");
  Invocation invocation;
  invocation.protocol = *protocol;
  invocation.program = arguments[1];

  // Options may stand anywhere after the program; the rest are the judge's.
  std::vector<std::string> files;
  for (size_t i = 2; i < arguments.size(); ++i) {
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
    } else if (argument == "--workdir") {
      if (!value(&invocation.workdir)) return Error("--workdir needs a directory");
    } else if (argument == "--timeout") {
      if (!value(&text)) return Error("--timeout needs a number of seconds");
      char* end = nullptr;
      invocation.timeout_seconds = std::strtod(text.c_str(), &end);
      // Also bounds what the timer is set from: inf and nan fail here.
      if (end == text.c_str() || *end != '\0' || !(invocation.timeout_seconds > 0) ||
          !(invocation.timeout_seconds <= kLongestTimeout)) {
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
      // Digits alone: strtoull would also take blanks and a sign, and wrap
      // a negative number round to a positive one.
      char* end = nullptr;
      unsigned long long bytes = std::strtoull(text.c_str(), &end, 10);
      if (text.find_first_not_of("0123456789") != std::string::npos || end == text.c_str() ||
          bytes < kSmallestMessage || bytes > kLargestMessage) {
        return Error("--message-limit needs a number of bytes from " +
                     std::to_string(kSmallestMessage) + " to " + std::to_string(kLargestMessage));
      }
      invocation.message_limit = static_cast<size_t>(bytes);
    } else {
      files.push_back(argument);
    }
  }

  invocation.files = files;
  switch (invocation.protocol) {
    case Protocol::kTestlib:
      if (files.size() < 3) return Error("testlib passes: input output answer [result [-appes]]");
      invocation.input = files[0];
      invocation.output = files[1];
      if (files.size() >= 4) invocation.result_file = files[3];
      if (files.size() >= 5) invocation.appes = files[4] == "-appes" || files[4] == "-APPES";
      break;
    case Protocol::kKattis:
      if (files.size() < 3) return Error("kattis passes: input answer feedback_dir [args]");
      invocation.input = files[0];
      invocation.feedback_dir = files[2];  // "--test N" may follow as an option
      break;
    case Protocol::kEjudge:
      if (files.size() < 2) return Error("ejudge passes: input output [correct]");
      invocation.input = files[0];
      invocation.output = files[1];
      break;
    case Protocol::kCms:
      if (files.size() < 3) return Error("cms passes: input correct contestant");
      invocation.input = files[0];
      invocation.output = files[2];
      break;
  }
  // What a confined run could not keep to: a timer, a run directory, a file.
  if (invocation.confined && (invocation.timeout_seconds > 0 || invocation.keep ||
                              !invocation.workdir.empty() || !invocation.result_file.empty() ||
                              !invocation.feedback_dir.empty())) {
    return Error("--confined takes no --timeout, --keep or --workdir, nor a result file or "
                 "feedback directory: it sets no timer and writes no file");
  }
  ParseResult result;
  result.invocation = std::move(invocation);
  return result;
}

}  // namespace checkjudge
