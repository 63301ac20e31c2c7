// What a judge asked for: the protocol, the checker, checkjudge's options and
// the files the judge passed, read from checkjudge's command line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "checkjudge/judges.h"

namespace checkjudge {

/// A parsed command line.
struct Invocation {
  const JudgeRow* judge = FindJudge("testlib");  // never null
  Protocol protocol = Protocol::kTestlib;        // the judge's
  std::string program;                           // "segcheck", "codecheck" or a path
  std::optional<std::string> test;               // segcheck's test number, as given
  bool raw = false;                              // hand the files over byte for byte
  double timeout_seconds = 0;                    // 0: no limit
  std::string workdir;                           // where the run directory goes
  bool keep = false;                             // leave the run directory
  bool confined = false;                         // QDUOJ's sandbox: no file written, no thread, ...
  size_t message_limit = 0;                      // bytes of message; 0: the judge's own
  std::string input;                             // the task input
  std::string output;                            // the contestant's output; empty: stdin
  std::string answer;                            // the correct answer, when the judge passes one
  std::string feedback_dir;                      // kattis
  std::string result_file;                       // testlib, optional
  bool appes = false;                            // testlib: the result file is XML
  TeamMessage team_message = TeamMessage::kHeadline;  // kattis and its family
  std::vector<std::string> files;                     // the judge's arguments, in order
};

/// The result of reading the command line: an invocation, or a request for
/// help, the version or the judges (as the only argument), or an error
/// to report.
struct ParseResult {
  std::optional<Invocation> invocation;
  bool help = false;
  bool version = false;
  bool judges = false;   // --judges: list every judge
  bool preview = false;  // preview: show what the judge records
  bool json = false;     // preview's --json
  std::string error;
};

/// Reads the command line (without the program name).
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

/// The usage text of --help.
extern const char kUsage[];

}  // namespace checkjudge
