// Reads arbitrary command lines, each protocol's among them, and checks
// ParseCommandLine against a plain model of checkjudge's command line: which
// arguments are options and which the judge's files, the files each
// protocol needs and where it finds input and output, and the bounds of
// each option's value (a --timeout above 0 and at most 10^6 seconds, finite;
// a --message-limit of 256 to 2^30 bytes), and testlib's --testset and
// --group wherever they stand.
//
// Input: the arguments separated by NUL bytes; a first argument of one byte
// from 1 to 8 names a protocol (testlib, kattis, ejudge, cms, and four
// unknown ones).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "checkjudge/command_line.h"
#include "fuzz/property.h"

namespace {

using checkjudge::Protocol;
using fuzz::Check;

// Indexed by the first argument's byte less one: 1 gives "testlib", 8 gives "cms ". The last four
// must be refused, among them near misses that differ only by case or a trailing space.
const char* const kProtocolNames[] = {"testlib", "kattis", "ejudge", "cms",
                                      "domjudge", "", "Testlib", "cms "};

// A --message-limit text: decimal digits alone.
std::optional<unsigned long long> Bytes(const std::string& text) {
  // Without this an empty value would pass the loop and read as 0 instead of as no number.
  if (text.empty()) return std::nullopt;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Once past 2^40 the value stops growing, so a digit string of any length cannot overflow 64
    // bits. It still ends far above the 2^30 limit and is refused, while the remaining characters
    // are still checked to be digits.
    value = value > (1ull << 40) ? value : value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

// What the parser should produce. The other fields count only when `valid` is true, since a
// refused command line returns with them partly filled.
struct Model {
  bool valid = false;
  std::vector<std::string> files;
  double timeout = 0;
  size_t message_limit = 0;
  bool raw = false, keep = false;
  std::optional<std::string> test;
  std::string workdir;
};

// Walks the arguments once: the protocol at 0, the judge's program at 1, then options and files in
// any order. Each early return leaves `valid` false, which stands for a refusal.
Model Expect(const std::vector<std::string>& arguments) {
  Model model;
  if (arguments.size() < 2) return model;
  const std::string& protocol = arguments[0];
  size_t needed = protocol == "testlib" || protocol == "kattis" || protocol == "cms" ? 3
                  : protocol == "ejudge"                                          ? 2
                                                                                  : 0;
  // An unknown protocol is refused however complete the rest of the line is.
  if (needed == 0) return model;
  for (size_t i = 2; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Under the other protocols these two words are no options and fall through to the files, as
    // does any other unknown word.
    bool set_or_group = protocol == "testlib" && (argument == "--testset" || argument == "--group");
    bool takes_value = argument == "--test" || argument == "--workdir" ||
                       argument == "--timeout" || argument == "--message-limit" || set_or_group;
    // An option that needs a value cannot come last. This also keeps every `++i` below within the
    // vector.
    if (takes_value && i + 1 == arguments.size()) return model;
    if (set_or_group) {
      // testlib's test set and group, taken anywhere and not kept; a set
      // is never empty.
      if (argument == "--testset" && arguments[++i].empty()) return model;
      if (argument == "--group") ++i;
    } else if (argument == "--raw") {
      model.raw = true;
    } else if (argument == "--keep") {
      model.keep = true;
    } else if (takes_value) {
      // The value is taken whatever it looks like: "--test --raw" sets the test to "--raw" and
      // leaves the flag alone. A repeated option keeps its last value, but a bad earlier --timeout
      // or --message-limit still refuses the line.
      const std::string& value = arguments[++i];
      if (argument == "--test") model.test = value;
      if (argument == "--workdir") model.workdir = value;
      if (argument == "--timeout") {
        char* end = nullptr;
        double seconds = std::strtod(value.c_str(), &end);
        // The whole text must be a number: an empty value stops at its start and "5s" stops at the
        // "s". The isfinite test is needed for NaN, which would slip through both comparisons
        // after it.
        if (end == value.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 ||
            seconds > 1e6) {
          return model;
        }
        model.timeout = seconds;
      }
      if (argument == "--message-limit") {
        std::optional<unsigned long long> bytes = Bytes(value);
        if (!bytes || *bytes < 256 || *bytes > (1ull << 30)) return model;
        model.message_limit = static_cast<size_t>(*bytes);
      }
    } else {
      model.files.push_back(argument);
    }
  }
  // Surplus files are allowed, so testlib may be given its optional fourth and fifth.
  model.valid = model.files.size() >= needed;
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Starts with one empty argument so that back() is valid; two NUL bytes in a row give an empty
  // argument.
  std::vector<std::string> arguments(1);
  // Stops as soon as a 65th argument is opened, which stays empty; the bytes after it are ignored.
  for (size_t i = 0; i < size && arguments.size() <= 64; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back() += static_cast<char>(data[i]);
    }
  }
  if (arguments[0].size() == 1 && arguments[0][0] >= 1 && arguments[0][0] <= 8) {
    arguments[0] = kProtocolNames[arguments[0][0] - 1];
  }
  // No input stands for no arguments at all, which differs from one empty argument. It has to come
  // after the reads of arguments[0] above.
  if (size == 0) arguments.clear();

  checkjudge::ParseResult parsed = checkjudge::ParseCommandLine(arguments);
  // Only a lone --help or --version is special. With more arguments it stands in the protocol's
  // place, and the model refuses it as unknown.
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version")) {
    Check(parsed.help != parsed.version && !parsed.invocation, "--help or --version alone");
    return 0;
  }
  Check(!parsed.help && !parsed.version, "no --help or --version among other arguments");
  Model model = Expect(arguments);
  // Past this check and the return below, the model is valid too, so its fields are filled and
  // arguments[1] exists.
  Check(parsed.invocation.has_value() == model.valid, "taken exactly when the model takes it");
  Check(parsed.invocation.has_value() == parsed.error.empty(), "an error exactly when refused");
  if (!parsed.invocation) return 0;
  const checkjudge::Invocation& got = *parsed.invocation;
  Check(got.program == arguments[1], "the program");
  Check(got.files == model.files, "the judge's files, in order");
  Check(got.raw == model.raw && got.keep == model.keep, "the flags");
  Check(got.test == model.test && got.workdir == model.workdir, "the values");
  // Compared exactly: the parser must arrive at the same double as strtod, or 0 when no --timeout
  // was given.
  Check(got.timeout_seconds == model.timeout, "the timeout");
  Check(std::isfinite(got.timeout_seconds) && got.timeout_seconds >= 0 &&
            got.timeout_seconds <= 1e6,
        "a timeout the timer takes");
  Check(got.message_limit == model.message_limit, "the message limit");
  const std::vector<std::string>& files = model.files;
  // The indexes below are in range because a valid model holds at least 3 files, or 2 for ejudge;
  // testlib's later ones are optional and tested by size first.
  switch (got.protocol) {
    case Protocol::kTestlib:
      Check(arguments[0] == "testlib", "testlib");
      Check(got.input == files[0] && got.output == files[1], "testlib's input and output");
      Check(got.result_file == (files.size() > 3 ? files[3] : ""), "testlib's result file");
      // Only the fifth file counts, in exactly these two spellings; "-Appes" there must leave the
      // flag off.
      Check(got.appes == (files.size() > 4 && (files[4] == "-appes" || files[4] == "-APPES")),
            "testlib's -appes");
      break;
    case Protocol::kKattis:
      Check(arguments[0] == "kattis", "kattis");
      Check(got.input == files[0] && got.output.empty() && got.feedback_dir == files[2],
            "kattis's input, standard input and feedback directory");
      break;
    case Protocol::kEjudge:
      Check(arguments[0] == "ejudge", "ejudge");
      Check(got.input == files[0] && got.output == files[1], "ejudge's input and output");
      break;
    case Protocol::kCms:
      // The contestant's output is the third file here, not the second as with testlib and ejudge.
      Check(arguments[0] == "cms", "cms");
      Check(got.input == files[0] && got.output == files[2], "cms's input and contestant");
      break;
  }
  return 0;
}
