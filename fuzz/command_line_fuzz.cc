// Reads arbitrary command lines, each protocol's among them, and checks
// ParseCommandLine against a plain model of checkjudge's command line: which
// arguments are options and which the judge's files, the files each
// protocol needs and where it finds input and output, and the bounds of
// each option's value (a --timeout above 0 and at most 10^6 seconds, finite;
// a --message-limit of 256 to 2^30 bytes), and testlib's --testset and
// --group wherever they stand.
//
// Input: the arguments separated by NUL bytes; a first argument of one byte
// from 1 to 8 names a judge (testlib, kattis, ejudge, cms, hustoj, qduoj,
// and two unknown ones).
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

const char* const kProtocolNames[] = {"testlib", "kattis", "ejudge", "cms",
                                      "hustoj",  "", "Testlib", "qduoj"};

// The judges of testlib's convention and of Kattis's, by name.
const char* const kTestlibFamily[] = {"testlib", "polygon", "pcms2", "contester",
                                      "hydro",   "libreoj", "uoj",   "dmoj"};
const char* const kKattisFamily[] = {"kattis", "domjudge", "pc2"};

template <size_t N>
bool Family(const std::string& name, const char* const (&family)[N]) {
  for (const char* member : family) {
    if (name == member) return true;
  }
  return false;
}

// A --timeout text: decimal digits, and a fraction after a point.
std::optional<double> Seconds(const std::string& text) {
  size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string part = point == std::string::npos ? "" : text.substr(point + 1);
  auto digits = [](const std::string& s) {
    for (char c : s) {
      if (c < '0' || c > '9') return false;
    }
    return true;
  };
  if (whole.empty() || !digits(whole) || !digits(part)) return std::nullopt;
  if (point != std::string::npos && part.empty()) return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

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

struct Model {
  bool valid = false;
  std::vector<std::string> files;
  double timeout = 0;
  size_t message_limit = 0;
  bool raw = false, keep = false, confined = false;
  std::optional<std::string> test;
  std::string workdir;
};

Model Expect(const std::vector<std::string>& arguments) {
  Model model;
  if (arguments.size() < 2) return model;
  const std::string& protocol = arguments[0];
  bool testlib = Family(protocol, kTestlibFamily);
  size_t needed = testlib || Family(protocol, kKattisFamily) || protocol == "cms" ||
                          protocol == "hustoj" || protocol == "sio2"
                      ? 3
                  : protocol == "ejudge" || protocol == "qduoj" ? 2
                                                                : 0;
  if (needed == 0) return model;
  for (size_t i = 2; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    bool set_or_group = testlib && (argument == "--testset" || argument == "--group");
    bool takes_value = argument == "--test" || argument == "--workdir" ||
                       argument == "--timeout" || argument == "--message-limit" ||
                       argument == "--team-message" || set_or_group;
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
    } else if (argument == "--confined") {
      model.confined = true;
    } else if (takes_value) {
      const std::string& value = arguments[++i];
      if (argument == "--test") model.test = value;
      if (argument == "--workdir") {
        if (value.empty()) return model;
        model.workdir = value;
      }
      if (argument == "--team-message" && value != "headline" && value != "report" &&
          value != "none") {
        return model;
      }
      if (argument == "--timeout") {
        std::optional<double> seconds = Seconds(value);
        if (!seconds || !std::isfinite(*seconds) || *seconds <= 0 || *seconds > 1e6) {
          return model;
        }
        model.timeout = *seconds;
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
  model.valid = model.files.size() >= needed;
  // Every file the judge names must be named: an empty path would be
  // read as standard input or the current directory.
  const std::vector<std::string>& files = model.files;
  if (model.valid) {
    std::vector<size_t> named = {0, 1};
    if (needed == 3 || (protocol == "ejudge" && files.size() > 2)) named.push_back(2);
    if (testlib && files.size() > 3) named.push_back(3);
    for (size_t i : named) model.valid = model.valid && !files[i].empty();
  }
  // QDUOJ's runs are confined, and a confined run takes no timer, no run
  // directory of its own choosing or kept, and writes no file.
  if (protocol == "qduoj") model.confined = true;
  if (model.confined && (model.timeout > 0 || model.keep || !model.workdir.empty() ||
                         (testlib && files.size() > 3) || Family(protocol, kKattisFamily))) {
    model.valid = false;
  }
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments(1);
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
  if (size == 0) arguments.clear();

  checkjudge::ParseResult parsed = checkjudge::ParseCommandLine(arguments);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version" ||
                                 arguments[0] == "--judges")) {
    Check(parsed.help + parsed.version + parsed.judges == 1 && !parsed.invocation,
          "--help, --version or --judges alone");
    return 0;
  }
  Check(!parsed.help && !parsed.version && !parsed.judges,
        "no --help, --version or --judges among other arguments");
  if (!arguments.empty() && arguments[0] == "preview") return 0;  // the judge's own order
  Model model = Expect(arguments);
  Check(parsed.invocation.has_value() == model.valid, "taken exactly when the model takes it");
  Check(parsed.invocation.has_value() == parsed.error.empty(), "an error exactly when refused");
  if (!parsed.invocation) return 0;
  const checkjudge::Invocation& got = *parsed.invocation;
  Check(got.program == arguments[1], "the program");
  Check(got.files == model.files, "the judge's files, in order");
  Check(got.raw == model.raw && got.keep == model.keep && got.confined == model.confined,
        "the flags");
  Check(got.test == model.test && got.workdir == model.workdir, "the values");
  Check(got.timeout_seconds == model.timeout, "the timeout");
  Check(std::isfinite(got.timeout_seconds) && got.timeout_seconds >= 0 &&
            got.timeout_seconds <= 1e6,
        "a timeout the timer takes");
  Check(got.message_limit == model.message_limit, "the message limit");
  const std::vector<std::string>& files = model.files;
  switch (got.protocol) {
    case Protocol::kTestlib:
      Check(Family(arguments[0], kTestlibFamily), "testlib's family");
      Check(got.input == files[0] && got.output == files[1] && got.answer == files[2],
            "testlib's input, output and answer");
      Check(got.result_file == (files.size() > 3 ? files[3] : ""), "testlib's result file");
      Check(got.appes == (files.size() > 4 && (files[4] == "-appes" || files[4] == "-APPES")),
            "testlib's -appes");
      break;
    case Protocol::kKattis:
      Check(Family(arguments[0], kKattisFamily), "kattis's family");
      Check(got.input == files[0] && got.output.empty() && got.feedback_dir == files[2],
            "kattis's input, standard input and feedback directory");
      break;
    case Protocol::kEjudge:
      Check(arguments[0] == "ejudge", "ejudge");
      Check(got.input == files[0] && got.output == files[1], "ejudge's input and output");
      break;
    case Protocol::kCms:
      Check(arguments[0] == "cms", "cms");
      Check(got.input == files[0] && got.output == files[2], "cms's input and contestant");
      break;
    case Protocol::kHustoj:
      Check(arguments[0] == "hustoj", "hustoj");
      Check(got.input == files[0] && got.answer == files[1] && got.output == files[2],
            "hustoj's input, answer and output");
      break;
    case Protocol::kQduoj:
      Check(arguments[0] == "qduoj", "qduoj");
      Check(got.input == files[0] && got.output == files[1] && got.answer.empty(),
            "qduoj's input and output");
      break;
    case Protocol::kSio2:
      Check(arguments[0] == "sio2", "sio2");
      Check(got.input == files[0] && got.output == files[1] && got.answer == files[2],
            "sio2's input, output and hint");
      break;
  }
  return 0;
}
