// Map of this file: the text tools the judges share (UTF-8 decoding in the
// ways the judges decode, cuts, number parsing); then one function per judge,
// in the order of kJudges; then the table and JSON.
#include "checkjudge/preview.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "checkjudge/utf8.h"

namespace checkjudge {
namespace preview_detail {

// ---------------------------------------------------------------------------
// UTF-8 as the judges' languages read it.

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// How a judge's language turns bytes that are not UTF-8 into text.
enum class Lossy {
  // Code that finds a bad sequence steps over as many bytes as Utf8SequenceAt reports in `maximal`
  // and writes one U+FFFD for them. The bytes E2 82 before an 'A' give one replacement this way
  // and two with kEachByte, so the choice changes both the text and its length.
  kMaximalSubpart,  // Node's Buffer.toString, Python's errors='replace'
  kEachByte,        // Go's encoding/json (go-judge's file contents)
};

// The result is valid UTF-8 whatever the input, so it can go to CodePoints, JsTrim and
// Utf16Prefix, which need that. A length of 0 from Utf8SequenceAt marks a bad sequence; the loop
// then relies on `maximal` being at least 1 to move on.
std::string DecodeLossy(std::string_view s, Lossy how) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0, maximal = 0; i < s.size();) {
    const size_t length = Utf8SequenceAt(s, i, &maximal);
    if (length != 0) {
      out.append(s, i, length);
      i += length;
    } else {
      out += kReplacement;
      i += how == Lossy::kEachByte ? 1 : maximal;
    }
  }
  return out;
}

// The bytes before the first that is not part of valid UTF-8.
std::string_view ValidPrefix(std::string_view s) {
  // The view returned points into the caller's bytes, so those must outlive it. Text that is valid
  // throughout comes back whole, and a bad first byte gives an empty view.
  size_t i = 0;
  for (size_t maximal = 0; i < s.size();) {
    const size_t length = Utf8SequenceAt(s, i, &maximal);
    if (length == 0) break;
    i += length;
  }
  return s.substr(0, i);
}

// Code points of valid UTF-8 text.
std::vector<uint32_t> CodePoints(std::string_view valid) {
  std::vector<uint32_t> out;
  // The text must be valid: a length of 0 would leave `i` where it is and the loop would not end.
  // Callers check with IsUtf8, or pass what DecodeLossy or ValidPrefix made.
  for (size_t i = 0, maximal = 0; i < valid.size();) {
    const size_t length = Utf8SequenceAt(valid, i, &maximal);
    out.push_back(Utf8CodePoint(valid, i, length));
    i += length;
  }
  return out;
}

// Takes the half-open range [from, to) and stops at the end of `points`, so callers pass a display
// limit as `to` without comparing it with the size first.
std::string FromCodePoints(const std::vector<uint32_t>& points, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < points.size(); ++i) AppendUtf8(out, points[i]);
  return out;
}

// The first `units` UTF-16 code units of valid UTF-8 text, as JavaScript's
// substring(0, units) cuts them; half a surrogate pair becomes U+FFFD, as
// Node writes a lone surrogate out.
std::string Utf16Prefix(std::string_view valid, size_t units) {
  std::string out;
  size_t used = 0;
  for (size_t i = 0, maximal = 0; i < valid.size();) {
    const size_t length = Utf8SequenceAt(valid, i, &maximal);
    // Four-byte sequences are the code points above U+FFFF, which UTF-16 writes as two units. With
    // `units` 3 and two letters before such a character, `used` is 2 and the cost 2 does not fit,
    // yet one unit is left, so U+FFFD stands for the half that JavaScript would keep.
    const size_t cost = length == 4 ? 2 : 1;
    if (used + cost > units) {
      if (used < units) out += kReplacement;
      break;
    }
    out.append(valid, i, length);
    used += cost;
    i += length;
  }
  return out;
}

// JavaScript's String.prototype.trim() on valid UTF-8.
bool IsJsSpace(uint32_t c) {
  // This set is not the one PythonStrip uses: U+FEFF is a space here and not there, while U+0085
  // and U+001C to U+001F are spaces there and not here. Merging the two would change what a judge
  // shows.
  return c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x20 || c == 0xA0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

std::string JsTrim(std::string_view valid) {
  const std::vector<uint32_t> points = CodePoints(valid);
  size_t from = 0, to = points.size();
  while (from < to && IsJsSpace(points[from])) ++from;
  while (to > from && IsJsSpace(points[to - 1])) --to;
  return FromCodePoints(points, from, to);
}

// The range from '\t' to '\r' covers TAB, LF, VT, FF and CR. Unlike std::isspace this does not
// depend on the locale and takes negative char values, which bytes from 0x80 on are where char is
// signed.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Gives a view into the caller's bytes, empty when they are all spaces. Callers that keep the
// result past the life of `s` copy it into a string.
std::string_view CTrim(std::string_view s) {
  while (!s.empty() && IsCSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsCSpace(s.back())) s.remove_suffix(1);
  return s;
}

// substr clamps its length, so an `s` shorter than `prefix` compares unequal instead of reading
// past its end.
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

std::string Number(long long n) { return std::to_string(n); }

// The whole of `s` as a decimal number in the form most judges' languages
// take ("12", "-0.5", ".5", "1e3"), or nothing.
std::optional<double> DecimalNumber(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Digits on both sides of the point go into one count, so "5." and ".5" pass, while "", "-" and
  // "." end with none and are refused.
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const size_t exponent_start = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    // An exponent is taken when at least one digit follows it. For "1e" or "1e+" `i` stays on the
    // 'e', and the test for the end of the text then refuses the whole string.
    if (j > exponent_start) i = j;
  }
  if (i != s.size()) return std::nullopt;
  // strtod runs after the form has been checked, because alone it would also take hexadecimal
  // numbers, "inf", "nan", leading spaces and a number with other text after it. A value too
  // large, such as "1e999", comes back as infinity.
  return std::strtod(std::string(s).c_str(), nullptr);
}

// JavaScript's unary plus on a string: trimmed, empty is 0, else a number
// literal or NaN.
double JsNumber(std::string_view valid) {
  const std::string trimmed = JsTrim(valid);
  if (trimmed.empty()) return 0;
  if (trimmed == "Infinity" || trimmed == "+Infinity") return HUGE_VAL;
  if (trimmed == "-Infinity") return -HUGE_VAL;
  // Callers must test for NaN themselves, since comparisons with it are false: PreviewHydro turns
  // it into 0 before it scales the score.
  const std::optional<double> value = DecimalNumber(trimmed);
  return value ? *value : std::nan("");
}

// Expects the positive signal number. A run ended by a signal carries it negated in `exit_code`,
// so callers pass -exit_code. The numbers are those of Linux on x86, the words those of its
// strsignal.
std::string SignalName(int signal) {
  switch (signal) {
    case 1:
      return "Hangup";
    case 2:
      return "Interrupt";
    case 3:
      return "Quit";
    case 4:
      return "Illegal instruction";
    case 5:
      return "Trace/breakpoint trap";
    case 6:
      return "Aborted";
    case 7:
      return "Bus error";
    case 8:
      return "Floating point exception";
    case 9:
      return "Killed";
    case 11:
      return "Segmentation fault";
    case 13:
      return "Broken pipe";
    case 14:
      return "Alarm clock";
    case 15:
      return "Terminated";
    case 24:
      return "CPU time limit exceeded";
    case 25:
      return "File size limit exceeded";
    case 31:
      return "Bad system call";
    default:
      return "Unknown signal " + Number(signal);
  }
}

// Changes ASCII letters alone, so the bytes of multi-byte UTF-8 characters pass through untouched
// whatever the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Null means that the checker did not write the file, which differs from an empty one:
// PreviewKattis objects to a score.txt that exists even when it is empty. The pointer goes into
// `run.files` and lives as long as that does.
const std::string* File(const CheckerRun& run, const std::string& name) {
  const auto found = run.files.find(name);
  return found == run.files.end() ? nullptr : &found->second;
}

// ResultFile takes a file with any other name for the checker's result. A new feedback file name
// has to be added here, or PreviewPcms2 and PreviewPc2 would try to read that file as the XML
// result.
bool IsFeedbackFile(const std::string& name) {
  return name == "judgemessage.txt" || name == "teammessage.txt" || name == "score.txt" ||
         name == "judgeerror.txt" || name == "judgement.txt" || name == "judgementdetails.txt" ||
         name == "nextpass.in";
}

// The result file: the one file that is not the feedback directory's.
const std::string* ResultFile(const CheckerRun& run) {
  // When several files qualify, the first in the order of `run.files` is the one used.
  for (const auto& [name, content] : run.files)
    if (!IsFeedbackFile(name)) return &content;
  return nullptr;
}

// An empty `score` means that the judge gives none, and comes out as null in the JSON; it is not
// the same as a score of 0.
JudgeView View(std::string verdict, std::optional<double> score, std::string contestant,
               std::string jury) {
  return JudgeView{std::move(verdict), score, std::move(contestant), std::move(jury)};
}

// For judges where contestant and jury read the same text. Judges that hide something from the
// contestant call View with two texts.
JudgeView Both(std::string verdict, std::optional<double> score, const std::string& text) {
  return View(std::move(verdict), score, text, text);
}

// ---------------------------------------------------------------------------
// The testlib family: the judges that take testlib's own exit codes and its
// line on standard error ("ok ...", "wrong answer ...") as they are.

struct TestlibCodes {
  int ok, wrong_answer, presentation_error, fail;
};

std::optional<double> PointsOf(std::string_view message) {
  message = CTrim(message);
  if (!StartsWith(message, "points ")) return std::nullopt;
  message.remove_prefix(7);
  // The number runs to the next space: "points 12.5 good" gives 12.5. With nothing after the
  // number the rest of the text is taken, and a second space before it leaves an empty word, which
  // DecimalNumber refuses.
  const size_t end = message.find_first_of(" \t\r\n");
  return DecimalNumber(message.substr(0, end));
}

struct TestlibWords {
  const char* accepted;
  const char* wrong_answer;
  const char* presentation_error;
  const char* fail;
  const char* points;
};

JudgeView TestlibCodeView(const CheckerRun& run, const TestlibCodes& codes,
                          const TestlibWords& words) {
  const std::string message(CTrim(run.standard_error));
  const int code = run.exit_code;
  if (code == codes.ok) return Both(words.accepted, 100, message);
  if (code == codes.wrong_answer) return Both(words.wrong_answer, 0, message);
  if (code == codes.presentation_error) return Both(words.presentation_error, 0, message);
  // 7 is fixed here rather than in TestlibCodes, so it is the code for points with all three
  // judges that share this function. The number is passed on unscaled: "points 35.5 ok" scores
  // 35.5.
  if (code == 7) {
    const std::optional<double> points = PointsOf(message);
    if (points) return Both(words.points, *points, message);
  }
  // Codes without a case of their own end here, and so does 7 when standard error has no readable
  // number. No score is given, so that a failed check does not look like 0 points.
  return Both(words.fail, std::nullopt, message);
}

JudgeView PreviewTestlib(const CheckerRun& run) {
  return TestlibCodeView(run, {0, 1, 2, 3},
                         {"accepted", "wrong-answer", "presentation-error", "fail", "points"});
}

JudgeView PreviewPolygon(const CheckerRun& run) {
  return TestlibCodeView(run, {0, 1, 2, 3},
                         {"OK", "WRONG_ANSWER", "PRESENTATION_ERROR", "FAILED", "POINTS"});
}

JudgeView PreviewContester(const CheckerRun& run) {
  // These codes replace the usual 0 to 3: a checker that exits with 0 gets "Check Failed" here,
  // and 0xAC, which is 172, means accepted.
  return TestlibCodeView(
      run, {0xAC, 0xAB, 0xAA, 0xA3},
      {"Accepted", "Wrong Answer", "Presentation Error", "Check Failed", "Points"});
}

// The text of an XML attribute value or element body: the five entities and
// numeric references undone.
std::string XmlText(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const size_t end = s.find(';', i);
    // An ampersand with no semicolon anywhere after it is kept as it stands, and the scan goes on
    // with the next byte.
    if (end == std::string_view::npos) {
      out += s[i];
      continue;
    }
    const std::string_view name = s.substr(i + 1, end - i - 1);
    if (name == "amp")
      out += '&';
    else if (name == "lt")
      out += '<';
    else if (name == "gt")
      out += '>';
    else if (name == "quot")
      out += '"';
    else if (name == "apos")
      out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      // "&#65;" and "&#x41;" both give 'A': the 'x' decides the base and is skipped with the '#'.
      const bool hex = name[1] == 'x';
      AppendUtf8(out, static_cast<uint32_t>(std::strtoul(
                          std::string(name.substr(hex ? 2 : 1)).c_str(), nullptr, hex ? 16 : 10)));
    } else {
      // Unknown names are copied with their '&' and ';', so text that only looks like an entity is
      // not lost.
      out.append(s.substr(i, end - i + 1));
    }
    // Moves to the semicolon; the loop's own step then passes it. Text made by an entity is not
    // scanned again, so "&amp;lt;" gives "&lt;" and not "<".
    i = end;
  }
  return out;
}

// An XML file as UTF-8, decoded by its declaration's encoding as the
// judges' XML parsers do: windows-1251, or UTF-8 (the default), which must
// then be valid; nothing for another encoding or invalid UTF-8.
std::optional<std::string> XmlAsUtf8(const std::string& xml) {
  std::string encoding = "utf-8";
  if (StartsWith(xml, "<?xml")) {
    const size_t end = xml.find("?>");
    const size_t at = xml.find("encoding", 0);
    // The attribute counts only inside the declaration, before "?>". The word "encoding" in the
    // result's own text leaves the default in place.
    if (end != std::string::npos && at != std::string::npos && at < end) {
      const size_t quote = xml.find_first_of("\"'", at);
      // The closing quote has to be the same character as the opening one. The name is lowered
      // before it is compared, so "Windows-1251" and "windows-1251" are alike.
      const size_t close =
          quote == std::string::npos ? std::string::npos : xml.find(xml[quote], quote + 1);
      if (close != std::string::npos && close < end)
        encoding = Lower(xml.substr(quote + 1, close - quote - 1));
    }
  }
  if (encoding == "utf-8" || encoding == "utf8") {
    if (!IsUtf8(xml)) return std::nullopt;
    return xml;
  }
  if (encoding != "windows-1251" && encoding != "cp1251") return std::nullopt;
  std::string out;
  // In a single-byte code page each byte is one character, so this conversion cannot fail on a cut
  // sequence as UTF-8 can. ParseAppes then sees UTF-8 in both cases.
  for (const char c : xml) {
    const unsigned char u = static_cast<unsigned char>(c);
    AppendUtf8(out, Windows1251Character(u));
  }
  return out;
}

// testlib's -appes result: <result outcome = "..." [points = "..."]>text</result>.
struct AppesResult {
  // Names are trimmed and values have their entities undone before they are stored. An attribute
  // given twice keeps its last value.
  std::map<std::string, std::string> attributes;
  std::string text;
};

std::optional<AppesResult> ParseAppes(std::string_view xml) {
  // The body runs from the end of the first opening tag to the last closing tag. The closing tag
  // must come after the head's '>', or the length taken for the text below would wrap around.
  const size_t open = xml.find("<result");
  if (open == std::string_view::npos) return std::nullopt;
  const size_t head_end = xml.find('>', open);
  const size_t close = xml.rfind("</result>");
  if (head_end == std::string_view::npos || close == std::string_view::npos || close < head_end)
    return std::nullopt;
  AppesResult result;
  std::string_view head = xml.substr(open + 7, head_end - open - 7);
  // One attribute a round, until no '=' is left in the head. For outcome = "accepted" the name is
  // what stands before the '=', trimmed, the value what stands between the quotes, and the head
  // then starts after the closing quote. A value without quotes, or with an open one, refuses the
  // whole result rather than giving half of it.
  while (true) {
    while (!head.empty() && IsCSpace(head.front())) head.remove_prefix(1);
    const size_t equals = head.find('=');
    if (head.empty() || equals == std::string_view::npos) break;
    const std::string name(CTrim(head.substr(0, equals)));
    head.remove_prefix(equals + 1);
    while (!head.empty() && IsCSpace(head.front())) head.remove_prefix(1);
    if (head.empty() || (head.front() != '"' && head.front() != '\'')) return std::nullopt;
    const char quote = head.front();
    const size_t end = head.find(quote, 1);
    if (end == std::string_view::npos) return std::nullopt;
    result.attributes[name] = XmlText(head.substr(1, end - 1));
    head.remove_prefix(end + 1);
  }
  result.text = XmlText(xml.substr(head_end + 1, close - head_end - 1));
  return result;
}

JudgeView PreviewPcms2(const CheckerRun& run) {
  // No result file: what the checker said on standard error; one that is
  // not the XML: nothing to show.
  const std::string* file = ResultFile(run);
  if (!file) return Both("Check Failed", std::nullopt, std::string(CTrim(run.standard_error)));
  // Three failures meet in the test below: an encoding or bytes that XmlAsUtf8 refuses, text that
  // ParseAppes refuses, and a result without an outcome. The reference to the outcome taken after
  // it is valid because `result` lives to the end of the function.
  const std::optional<std::string> xml = XmlAsUtf8(*file);
  const std::optional<AppesResult> result = xml ? ParseAppes(*xml) : std::nullopt;
  if (!result || !result->attributes.count("outcome"))
    return Both("Check Failed", std::nullopt, "");
  const std::string& outcome = result->attributes.at("outcome");
  const std::string& text = result->text;
  if (outcome == "accepted") return Both("Accepted", 100, text);
  if (outcome == "wrong-answer") return Both("Wrong Answer", 0, text);
  if (outcome == "presentation-error") return Both("Presentation Error", 0, text);
  // An outcome that promises points but has none that can be read falls through to "Check Failed",
  // still with the checker's text.
  if (outcome == "relative-scoring" || outcome == "points") {
    const auto points = result->attributes.find("points");
    const std::optional<double> value =
        points == result->attributes.end() ? std::nullopt : DecimalNumber(points->second);
    if (value) return Both("Points", *value, text);
  }
  return Both("Check Failed", std::nullopt, text);
}

// ---------------------------------------------------------------------------
// Hydro, checker type "testlib" (hydrojudge checkers.ts and testlib.ts): the
// exit code is not read, the line on standard error is.

JudgeView PreviewHydro(const CheckerRun& run) {
  // go-judge hands the file over inside JSON, which makes each invalid byte
  // a U+FFFD.
  const std::string output = DecodeLossy(run.standard_error, Lossy::kEachByte);
  // The exit code matters only when the checker wrote nothing but spaces. With text on standard
  // error even a non-zero exit is judged by that text. A signal shows as its positive number, so
  // -11 reads as code 11.
  if (run.exit_code != 0 && JsTrim(output).empty()) {
    const int code = run.exit_code < 0 ? -run.exit_code : run.exit_code;
    return Both("System Error", 0, "Checker exited with code " + Number(code));
  }
  const double full = 100;
  std::string status = "Wrong Answer";
  double score = 0;
  std::string prefix;
  // This and the values above stand when no prefix below matches: a line such as "FAIL bad test"
  // gives Wrong Answer, 0 and the text itself. "ok " keeps this message too, with its "ok" in
  // front.
  std::string message = Utf16Prefix(output, 1024) + " ";
  // output.split(word)[1] for an output that starts with `word`.
  const auto after_word = [&](std::string_view word) {
    // Text after a second occurrence of the word is dropped, as split does: "wrong answer a wrong
    // answer b" gives "a ". Without a second one find gives npos and the whole rest is kept.
    const std::string rest = output.substr(word.size());
    return rest.substr(0, rest.find(word));
  };
  if (StartsWith(output, "ok ")) {
    status = "Accepted";
    score = full;
  } else if (StartsWith(output, "wrong answer ")) {
    message = after_word("wrong answer ");
  } else if (StartsWith(output, "wrong output format ")) {
    message = after_word("wrong output format ");
    prefix = "PE ";
  } else if (StartsWith(output, "partially correct ")) {
    // The branch was chosen without the parenthesis, so "partially correct 50" arrives here and
    // ends as a System Error. 19 is the length of the text searched for, its "(" included.
    const size_t open = output.find("partially correct (");
    if (open == std::string::npos) return Both("System Error", 0, "");
    const std::string inside = output.substr(open + 19);
    double p = JsNumber(inside.substr(0, inside.find(')')));
    if (std::isnan(p)) p = 0;
    // Values above 1 are percentages and others fractions: "(50)" and "(0.5)" both give 0.5 and a
    // score of 50, while "(1)" is the full 100 and not one percent. The status stays Wrong Answer
    // in each case.
    if (p > 1) p /= 100;
    score = std::floor(full * p);
    const size_t close = message.find(')');
    message = close == std::string::npos ? "" : JsTrim(message.substr(close + 1));
    prefix = "PC ";
  } else if (StartsWith(output, "points ")) {
    const std::string rest = output.substr(7);
    double p = JsNumber(rest.substr(0, rest.find(' ')));
    if (std::isnan(p)) p = 0;
    if (p > 1) p /= 100;
    // Full points turn the line into an accepted one and take its start off: for "points 100 good"
    // `p` is 1, `end` stops on the space at 10 and the message is "good". With "points 30 good"
    // the score is 30, the status stays Wrong Answer and the message keeps the whole line.
    if (p == 1) {
      status = "Accepted";
      score = full;
      // output.replace(/^points [\d.]+ /, '')
      size_t end = 7;
      while (end < output.size() &&
             (std::isdigit(static_cast<unsigned char>(output[end])) || output[end] == '.'))
        ++end;
      message =
          end > 7 && end < output.size() && output[end] == ' ' ? output.substr(end + 1) : output;
    } else {
      score = std::floor(full * p);
    }
  }
  // Lines "status(N) rest" and "score(N) rest" set the status or the score,
  // and the message becomes the rest of that line.
  while (true) {
    // A match replaces the whole message with the rest of its line and the search starts again, so
    // commands can follow one another: "status(31) score(40) bad" sets Format Error, then 40, and
    // leaves "bad". Each match makes the message shorter, so the loop ends. `prefix` is added
    // after it, or "PE " would hide a command at the start of the line.
    bool matched = false;
    for (size_t line = 0; line <= message.size();) {
      const size_t end = std::min(message.find('\n', line), message.size());
      std::string_view text = std::string_view(message).substr(line, end - line);
      while (!text.empty() && IsCSpace(text.front())) text.remove_prefix(1);
      for (const std::string_view op : {std::string_view("status("), std::string_view("score(")}) {
        if (!StartsWith(text, op)) continue;
        size_t digits = op.size();
        while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
          ++digits;
        // At least one digit and then a ")" are required, so "score()", "score(1.5)" and
        // "score(12" stay ordinary text.
        if (digits == op.size() || digits >= text.size() || text[digits] != ')') continue;
        const long long value =
            std::atoll(std::string(text.substr(op.size(), digits - op.size())).c_str());
        std::string_view rest = text.substr(digits + 1);
        while (!rest.empty() && IsCSpace(rest.front())) rest.remove_prefix(1);
        // The second letter tells the two commands apart: 'c' in "score(", 't' in "status(".
        if (op[1] == 'c') {
          score = static_cast<double>(value);
        } else {
          static const std::map<long long, const char*> kStatus = {
              {1, "Accepted"},        {2, "Wrong Answer"},    {3, "Time Exceeded"},
              {4, "Memory Exceeded"}, {5, "Output Exceeded"}, {6, "Runtime Error"},
              {7, "Compile Error"},   {31, "Format Error"}};
          // A number that is not in the table leaves the status as it was, but the command is
          // still taken out of the message.
          const auto found = kStatus.find(value);
          if (found != kStatus.end()) status = found->second;
        }
        message = std::string(rest);
        matched = true;
        break;
      }
      if (matched || end == message.size()) break;
      line = end + 1;
    }
    if (!matched) break;
  }
  return Both(status, score, prefix + message);
}

// ---------------------------------------------------------------------------
// LibreOJ (lyrio-dev/judge, custom checker interface "testlib"): the first
// 256 bytes of standard error, parsed by parseTestlibMessage.

JudgeView PreviewLibreoj(const CheckerRun& run) {
  if (run.exit_code < 0)
    return Both("JudgementFailed", 0, "Custom checker encountered a RuntimeError");
  // The cut comes before the decoding, so a character split at byte 256 ends in a U+FFFD. The jury
  // reads the same shortened text as the contestant.
  const std::string message =
      DecodeLossy(std::string_view(run.standard_error).substr(0, 256), Lossy::kMaximalSubpart);
  const std::string friendly = message.empty() ? "(empty)" : message;
  // The digits /(\d+)/ takes at the start of `s`.
  const auto leading_digits = [](std::string_view s) {
    size_t digits = 0;
    while (digits < s.size() && std::isdigit(static_cast<unsigned char>(s[digits]))) ++digits;
    return std::string(s.substr(0, digits));
  };
  const auto failed = [&](const std::string& text) { return Both("JudgementFailed", 0, text); };
  const auto scored = [&](double score) {
    // The verdict follows from the final score and not from the checker's word: "points 100" is
    // Accepted, and "partially correct (0)" is WrongAnswer.
    const char* verdict = score == 100 ? "Accepted"
                          : score == 0 ? "WrongAnswer"
                                       : "PartiallyCorrect";
    return Both(verdict, score, message);
  };
  // parseInt of the digits, which must lie within 0..`most`.
  const auto parsed = [&](const std::string& digits, double most, double divisor) {
    // The limit is tested before the division. "partially correct (75)" comes with 200 and 2 and
    // scores floor(37.5), that is 37; "(201)" is refused as an invalid score.
    const double score = std::strtod(digits.c_str(), nullptr);
    if (score > most)
      return failed("Got invalid score " + digits + " from testlib's message: " + friendly);
    return scored(std::floor(score / divisor));
  };
  // No space is needed after the word, unlike in PreviewHydro, so "okay" counts as "ok" here.
  if (StartsWith(message, "ok")) return scored(100);
  if (StartsWith(message, "wrong answer") || StartsWith(message, "wrong output format"))
    return scored(0);
  if (StartsWith(message, "points")) {
    // Digits end at the first other character, so "points 12.5" scores 12. "points" without a
    // space, or with no digit after it, cannot be parsed.
    const std::string digits =
        StartsWith(message, "points ") ? leading_digits(std::string_view(message).substr(7)) : "";
    if (digits.empty()) return failed("Couldn't parse testlib's message: " + friendly);
    return parsed(digits, 100, 1);
  }
  if (StartsWith(message, "partially correct")) {
    const std::string digits = StartsWith(message, "partially correct (")
                                   ? leading_digits(std::string_view(message).substr(19))
                                   : "";
    // The ")" must follow the digits at once, so "partially correct (12.5)" fails where "points
    // 12.5" would pass. The size is tested first because the text may end right after the digits.
    const size_t after = 19 + digits.size();
    if (digits.empty() || after >= message.size() || message[after] != ')')
      return failed("Couldn't parse testlib's message: " + friendly);
    return parsed(digits, 200, 2);
  }
  if (StartsWith(message, "FAIL")) return failed(message);
  return failed("Couldn't parse testlib's message: " + friendly);
}

// ---------------------------------------------------------------------------
// UOJ (uoj_judger.h RunCheckerResult::from_file and file_preview): the first
// word of standard error, and its first 100 characters.

JudgeView PreviewUoj(const CheckerRun& run) {
  if (run.exit_code < 0) return Both("Checker Runtime Error", 0, "");
  const std::string& text = run.standard_error;
  size_t at = 0;
  while (at < text.size() && IsCSpace(text[at])) ++at;
  // At most 20 bytes belong to the first word. A word other than "ok" or "points", "FAIL"
  // included, leaves the score at 0 and so gives Wrong Answer.
  size_t word_end = at;
  while (word_end < text.size() && word_end - at < 20 && !IsCSpace(text[word_end])) ++word_end;
  const std::string word = text.substr(at, word_end - at);
  if (word.empty()) return Both("Checker Judgement Failed", 0, "");
  int score = 0;
  if (word == "ok") {
    score = 100;
  } else if (word == "points") {
    // strtod needs the NUL that c_str() puts at the end, and skips the spaces before the number
    // itself. When `end` has not moved there was no number.
    const char* start = text.c_str() + word_end;
    char* end = nullptr;
    const double d = std::strtod(start, &end);
    if (end == start) return Both("Checker Judgement Failed", 0, "");
    // The number is a fraction of the full score, rounded to the nearest whole: "points 0.35"
    // gives 35 and "points 1" gives 100, which the verdict below calls Accepted.
    score = static_cast<int>(std::floor(100 * d + 0.5));
  }
  // A wide stream in the C.UTF-8 locale reads up to the first byte that is
  // not UTF-8, and the preview ends at a NUL.
  std::string_view readable = ValidPrefix(text);
  readable = readable.substr(0, readable.find('\0'));
  std::vector<uint32_t> points = CodePoints(readable);
  // 104 characters are enough to tell whether the text is too long: up to 103 are shown whole, and
  // from 104 on the first 100 with "..." after them.
  if (points.size() > 104) points.resize(104);
  std::string preview =
      points.size() > 103 ? FromCodePoints(points, 0, 100) + "..." : FromCodePoints(points, 0, 104);
  const char* verdict = score == 0     ? "Wrong Answer"
                        : score == 100 ? "Accepted"
                                       : "Acceptable Answer";
  return Both(verdict, score, preview);
}

// ---------------------------------------------------------------------------
// DMOJ (judge-server bridged checker, contrib module "testlib", and the
// site's 50-character feedback field).

std::string PythonBytesRepr(std::string_view s) {
  // Python prefers single quotes and takes double ones when the text holds a single quote and no
  // double one: it's becomes b"it's". With both kinds inside, single quotes are used and the inner
  // ones escaped.
  const bool single =
      s.find('\'') == std::string_view::npos || s.find('"') != std::string_view::npos;
  const char quote = single ? '\'' : '"';
  std::string out = "b";
  out += quote;
  for (const char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == quote || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (u < 0x20 || u >= 0x7F) {
      // Holds the backslash, the 'x', two digits and the ending NUL.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    } else {
      out += c;
    }
  }
  out += quote;
  return out;
}

JudgeView PreviewDmoj(const CheckerRun& run) {
  constexpr size_t kFeedbackLimit = 50;
  const double point_value = 100;
  // Comes before the exit code is looked at, so even a checker that accepts gets Wrong Answer when
  // its standard output is not UTF-8. It also makes `feedback` fit for CodePoints.
  if (!IsUtf8(run.standard_output))
    return View("Wrong Answer", 0, "invalid unicode", "invalid unicode");
  const std::string& feedback = run.standard_output;
  // The limit counts characters and not bytes, so 50 Cyrillic letters stay whole. Internal errors
  // skip this cut, as their text goes to the jury alone.
  const auto site = [&](const std::string& text) {
    const std::vector<uint32_t> points = CodePoints(text);
    return FromCodePoints(points, 0, kFeedbackLimit);
  };
  const auto internal_error = [](const std::string& text) {
    return View("Internal Error", std::nullopt, "", text);
  };
  switch (run.exit_code) {
    case 3:
      return internal_error("checker failed assertion with message " + feedback);
    case 0:
      return Both("Accepted", point_value, site(feedback));
    case 1:
      return Both("Wrong Answer", 0, site(feedback));
    case 2:
      return Both("Wrong Answer", 0, site(feedback.empty() ? "Presentation Error" : feedback));
    case 7: {
      // br'^points (\d+)$' with re.M, searched in standard error.
      const std::string& err = run.standard_error;
      // The first line that is "points " and digits to its end decides. A CR before the LF is not
      // a digit, so "points 40\r" does not match, nor does "points 40 good".
      for (size_t line = 0; line <= err.size();) {
        const size_t end = std::min(err.find('\n', line), err.size());
        const std::string_view text = std::string_view(err).substr(line, end - line);
        if (StartsWith(text, "points ") && text.size() > 7 &&
            text.find_first_not_of("0123456789", 7) == std::string_view::npos) {
          const std::string digits(text.substr(7));
          // Leading zeros go, as they do when Python reads an integer and prints it: "007" becomes
          // "7", and zeros alone become "0".
          const size_t significant = digits.find_first_not_of('0');
          const std::string points =
              significant == std::string::npos ? "0" : digits.substr(significant);
          // Without leading zeros more than 15 digits are far over 100, so the length settles it
          // before the conversion.
          if (points.size() > 15 || std::atof(points.c_str()) > point_value)
            return internal_error("Invalid partial points: " + points);
          return Both("Accepted", std::atof(points.c_str()), site(feedback));
        }
        if (end == err.size()) break;
        line = end + 1;
      }
      return internal_error("Invalid stderr for partial points: " + PythonBytesRepr(err));
    }
    default:
      break;
  }
  if (run.exit_code < 0) {
    // Both places show the signal's name, the second in small letters. What the checker wrote on
    // standard output is not shown in this case.
    const std::string name = SignalName(-run.exit_code);
    return internal_error("checker exited with " + name + " with feedback " + Lower(name));
  }
  return internal_error("checker exited with nonzero code " + Number(run.exit_code));
}

// ---------------------------------------------------------------------------
// SIO2 (sioworkers sio/executors/checker.py): three lines of standard
// output; an exit code of 2 or more fails the job.

// Python's Fraction(text) for the forms a checker writes: an integer, a
// decimal, or numerator/denominator, with spaces around.
std::optional<double> PythonFraction(std::string_view s, bool* zero_division) {
  s = CTrim(s);
  const size_t slash = s.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view top = s.substr(0, slash), bottom = s.substr(slash + 1);
    // Wants at least one digit and nothing else, with a sign allowed above the slash alone: "-1/2"
    // passes, "1/-2" and "1 / 2" do not.
    const auto integer = [](std::string_view t, bool sign) {
      size_t i = sign && !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
      return i < t.size() && t.find_first_not_of("0123456789", i) == std::string_view::npos;
    };
    if (!integer(top, true) || !integer(bottom, false)) return std::nullopt;
    const double d = std::strtod(std::string(bottom).c_str(), nullptr);
    // The flag lets PreviewSio2 tell a zero denominator from text that is no number, as both
    // return nothing. It is set and not cleared here, so the caller starts it at false.
    if (d == 0) {
      *zero_division = true;
      return std::nullopt;
    }
    return std::strtod(std::string(top).c_str(), nullptr) / d;
  }
  return DecimalNumber(s);
}

std::string LimitLength(std::string s) {
  constexpr size_t kLimit = 1024;
  if (s.size() > kLimit) {
    // Leaves room for the five bytes of the mark, so a cut text is 1024 bytes in total. The cut
    // counts bytes and may fall inside a character, whose remains become U+FFFD in the JSON.
    s.resize(kLimit - 5);
    s += "[...]";
  }
  return s;
}

JudgeView PreviewSio2(const CheckerRun& run) {
  if (run.exit_code >= 2)
    return View("System Error", std::nullopt, "",
                "Checker returned code(" + Number(run.exit_code) + ") >= 2.");
  std::vector<std::string> lines;
  for (size_t at = 0;;) {
    const size_t end = run.standard_output.find('\n', at);
    lines.push_back(
        run.standard_output.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  while (lines.size() < 3) lines.emplace_back();
  if (lines[0] == "OK") {
    double percent = 100;
    if (!lines[2].empty()) {
      bool zero_division = false;
      const std::optional<double> value =
          IsUtf8(lines[2]) ? PythonFraction(lines[2], &zero_division) : std::nullopt;
      if (!value) {
        const std::string why =
            zero_division ? "Zero division in checker output \"" + lines[2] + "\""
                          : "Invalid checker output, expected float, percent or fraction, got \"" +
                                lines[2] + "\"";
        return View("System Error", std::nullopt, "", why);
      }
      // The value is already a percentage and is not scaled: "50" scores 50, but "1/2" scores 0.5.
      // An empty third line keeps the full 100.
      percent = *value;
    }
    return Both("OK", percent, LimitLength(lines[1]));
  }
  return Both("Wrong answer", 0, LimitLength(lines[1]));
}

// ---------------------------------------------------------------------------
// QDUOJ (JudgeServer judge_client.py _spj): only the exit code; what the
// checker writes goes to a file nobody reads.

JudgeView PreviewQduoj(const CheckerRun& run) {
  if (run.exit_code == 0) return Both("Accepted", 100, "");
  if (run.exit_code == 1) return Both("Wrong Answer", 0, "");
  return Both("System Error", std::nullopt, "");
}

// ---------------------------------------------------------------------------
// HUSTOJ (judge_client.cc special_judge and judge_solution): the exit code,
// and standard error inside diff.out, which the contestant may read.

JudgeView PreviewHustoj(const CheckerRun& run) {
  // diff.out as special_judge writes it around the checker's standard
  // error (the answer file's name stands for the test's), then the first
  // 1024-byte fgets pieces up to more than 16384 bytes, as adddiffinfo keeps.
  const std::string diff = "test.out\n--\n```\n" + run.standard_error + "\n```\n";
  std::string kept;
  for (size_t at = 0; at < diff.size();) {
    const size_t line_end = diff.find('\n', at);
    // fgets with a 1024-byte buffer gives at most 1023 bytes and stops after an LF. The size is
    // tested after a piece has been added, so up to 16384 + 1023 = 17407 bytes can be kept.
    const size_t piece = std::min<size_t>(
        line_end == std::string::npos ? diff.size() - at : line_end + 1 - at, 1023);
    kept.append(diff, at, piece);
    at += piece;
    if (kept.size() > 16384) break;
  }
  // A checker ended by a signal counts as code 1, so it gives Wrong Answer like the codes without
  // a case below.
  const int code = run.exit_code < 0 ? 1 : run.exit_code;
  switch (code) {
    case 0:
      return Both("Accepted", 100, kept);
    case 2:
      return Both("Presentation Error", 0, kept);
    case 3:
      return Both("Runtime Error", 0, kept);
    default:
      return Both("Wrong Answer", 0, kept);
  }
}

// ---------------------------------------------------------------------------
// The feedback-directory judges.

// DOMjudge's two cuts: what the judgehost stores (output_storage_limit) and
// what a page shows (output_display_limit), both in bytes.
std::string DomjudgeCut(std::string text) {
  // A text over both limits is cut twice, and the second cut takes the first one's note away:
  // 60000 bytes end as their first 2000 and the display note.
  constexpr size_t kStorage = 50000, kDisplay = 2000;
  if (text.size() > kStorage)
    text = text.substr(0, kStorage) + "\n[output storage truncated after " + Number(kStorage) +
           " B]\n";
  if (text.size() > kDisplay)
    text = text.substr(0, kDisplay) + "\n[output display truncated after " + Number(kDisplay) +
           " B]\n";
  return text;
}

// The jury page's convertUnprintableChars: control characters but LF as
// their U+2400 pictures, DEL as U+2421.
std::string DomjudgePrintable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Going byte by byte works because the bytes of multi-byte UTF-8 characters are 0x80 or more
    // and match neither test. TAB, 9, becomes U+2409.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\n')
      AppendUtf8(out, 0x2400 + u);
    else if (u == 0x7F)
      AppendUtf8(out, 0x2421);
    else
      out += c;
  }
  return out;
}

// The team sees its message only on sample tests, and only where the
// contest shows sample runs (show_sample_output); the jury sees the
// judge message with the validator's own output after it.
JudgeView PreviewDomjudge(const CheckerRun& run) {
  // Testlib's usual codes 0 and 1 are crashes for this judge. The contestant gets no text then,
  // and the files and streams are not read.
  if (run.exit_code != 42 && run.exit_code != 43) {
    const std::string code =
        run.exit_code < 0 ? "signal " + Number(-run.exit_code) : Number(run.exit_code);
    return View("compare-error", std::nullopt, "",
                "compare script crashed with exit code " + code + ", expected one of 42/43");
  }
  const std::string* judge = File(run, "judgemessage.txt");
  // Pieces are joined in a fixed order: the judge message, judgeerror.txt, standard output,
  // standard error. Empty ones are left out with their headings, and a missing judge message
  // counts as empty.
  std::string diff = judge ? *judge : "";
  const std::string* error = File(run, "judgeerror.txt");
  if (error && !error->empty())
    diff += "\n---------- output validator (error) messages ----------\n" + *error;
  if (!run.standard_output.empty())
    diff += "\n---------- output validator (stdout) messages ----------\n" + run.standard_output;
  if (!run.standard_error.empty())
    diff += "\n---------- output validator (stderr) messages ----------\n" + run.standard_error;
  const std::string* team = File(run, "teammessage.txt");
  const std::string verdict = run.exit_code == 42 ? "correct" : "wrong-answer";
  // The cut comes before the control characters are replaced, since their pictures take three
  // bytes each and would use up the 2000 bytes sooner. The team's message is cut but its control
  // characters are left alone.
  return View(verdict, std::nullopt, team ? DomjudgeCut(*team) : "",
              DomjudgePrintable(DomjudgeCut(diff)));
}

JudgeView PreviewKattis(const CheckerRun& run) {
  // problemtools' _get_feedback: every non-empty file, headed by its name,
  // read with errors='replace', at most 128 Ki characters each; in name
  // order here, in the directory's order there. The team is shown nothing.
  std::string feedback;
  bool any = false;
  for (const auto& [name, content] : run.files) {
    if (content.empty()) continue;
    if (any) feedback += '\n';
    any = true;
    // Decoding first makes the limit count characters, with a replaced bad sequence as one of
    // them, and gives CodePoints the valid text it needs.
    const std::vector<uint32_t> points = CodePoints(DecodeLossy(content, Lossy::kMaximalSubpart));
    feedback += "=== " + name + ": ===\n" + FromCodePoints(points, 0, 128 * 1024);
  }
  // Reads `any` and `feedback` by reference, so it has to be called after the loop has filled
  // them, as it is. With no feedback the reason stands alone, without an empty line after it.
  const auto judge_error = [&](const std::string& reason) {
    return View("JE", std::nullopt, "", any ? reason + "\n" + feedback : reason);
  };
  if (run.exit_code < 0)
    return judge_error("output validator checkjudge crashed, status " + Number(-run.exit_code));
  if (run.exit_code != 42 && run.exit_code != 43)
    return judge_error("output validator checkjudge exited with status " + Number(run.exit_code));
  // The file's presence is enough, whatever it holds: score.txt turns both 42 and 43 into a judge
  // error, and the feedback is dropped then.
  const bool score_file = File(run, "score.txt") != nullptr;
  if (run.exit_code == 43) {
    if (score_file)
      return View("JE", std::nullopt, "", "validator produced \"score.txt\" on a WA verdict");
    return View("WA", std::nullopt, "", feedback);
  }
  if (score_file)
    return View(
        "JE", std::nullopt, "",
        "validator produced \"score.txt\" but problem does not have custom scoring activated");
  // An accepted run shows nothing, even when the checker left feedback files.
  return View("AC", std::nullopt, "", "");
}

JudgeView PreviewPc2(const CheckerRun& run) {
  // The PC^2 validator interface, when the checker left a result file.
  if (const std::string* file = ResultFile(run)) {
    // Once there is a result file it alone decides: the exit code is not read, and a file that
    // cannot be parsed is a Validator Error even after exit code 42.
    const std::optional<std::string> xml = XmlAsUtf8(*file);
    const std::optional<AppesResult> result = xml ? ParseAppes(*xml) : std::nullopt;
    if (!result || !result->attributes.count("outcome"))
      return View("Validator Error", std::nullopt, "", "");
    const std::string& outcome = result->attributes.at("outcome");
    // Case and outer spaces do not matter for the comparison, so " Accepted" is a yes. The "No - "
    // text shows the outcome as the checker wrote it.
    const bool yes = Lower(std::string(CTrim(outcome))) == "accepted";
    return View(yes ? "Yes" : "No - " + outcome, std::nullopt, "", result->text);
  }
  // The CLICS validator interface.
  if (run.exit_code != 42 && run.exit_code != 43)
    return View("Validator Error", std::nullopt, "", "");
  const std::string* judgement = File(run, "judgement.txt");
  // judgement.txt overrides the exit code: 42 with "Wrong Answer" in the file is a no. Without the
  // file the code chooses the words, and both ways go through the same comparison below.
  const std::string outcome = judgement             ? *judgement
                              : run.exit_code == 42 ? "accepted"
                                                    : "Wrong Answer";
  const std::string* details = File(run, "judgementdetails.txt");
  const bool yes = Lower(std::string(CTrim(outcome))) == "accepted";
  return View(yes ? "Yes" : "No - " + outcome, std::nullopt, "", details ? *details : "");
}

// ---------------------------------------------------------------------------
// ejudge (run_common.c invoke_checker, prepare_checker_comment, and the
// report's copy of the checker's output).

// ejudge's utf8_fix_string: each byte it cannot take as UTF-8 becomes '?'.
std::string EjudgeFixUtf8(std::string s) {
  // Past the end this gives 0, which is not a continuation byte, so a sequence cut off by the end
  // of the text takes the same path as a broken one and no read goes out of range.
  const auto at = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  // Bytes are overwritten in place, so the length of the text does not change. Callers pass an `n`
  // that covers bytes already seen to exist.
  const auto mark = [&](size_t i, size_t n) {
    for (size_t k = 0; k < n; ++k) s[i + k] = '?';
  };
  const auto cont = [](unsigned c) { return c >= 0x80 && c <= 0xBF; };
  for (size_t i = 0; i < s.size();) {
    const unsigned c = at(i);
    if (c <= 0x7F) {
      ++i;
    } else if (c <= 0xC1) {
      mark(i++, 1);
    } else if (c <= 0xDF) {
      // Only the lead is marked, and the byte after it is looked at again on its own: D0 followed
      // by 'A' becomes "?A", with the letter kept.
      if (!cont(at(i + 1))) {
        mark(i++, 1);
      } else {
        i += 2;
      }
    } else if (c <= 0xEF) {
      if (!cont(at(i + 1))) {
        mark(i++, 1);
      } else if (!cont(at(i + 2))) {
        // The lead and its good second byte are both marked, and the scan goes on at the byte that
        // broke the sequence.
        mark(i, 2);
        i += 2;
      } else {
        const unsigned w = ((c & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F);
        // Below 0x800 the character would fit in two bytes, so this form is overlong; U+FFFE and
        // U+FFFF are refused as well. Three '?' replace the three bytes.
        if (w < 0x800 || w == 0xFFFF || w == 0xFFFE) mark(i, 3);
        i += 3;
      }
    } else if (c <= 0xF7) {
      if (!cont(at(i + 1))) {
        mark(i++, 1);
      } else if (!cont(at(i + 2))) {
        mark(i, 2);
        i += 2;
      } else if (!cont(at(i + 3))) {
        mark(i, 3);
        i += 3;
      } else {
        const unsigned w = ((c & 0x07) << 18) | ((at(i + 1) & 0x3F) << 12) |
                           ((at(i + 2) & 0x3F) << 6) | (at(i + 3) & 0x3F);
        // Below 0x10000 three bytes would have been enough, so the four are an overlong form.
        if (w < 0x10000) mark(i, 4);
        i += 4;
      }
    } else {
      mark(i++, 1);
    }
  }
  return s;
}

std::string EjudgeComment(std::string text) {
  text = text.substr(0, text.find('\0'));
  for (char& c : text) {
    // Line ends and TABs become spaces before the spaces at the end are removed, so a final LF
    // leaves no trace. The comment comes out as one line.
    if (static_cast<unsigned char>(c) < ' ') c = ' ';
    if (c == '"' || c == '&' || c == '<' || c == '>') c = '?';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  text = EjudgeFixUtf8(text);
  if (text.size() > 128) {
    // Steps back from byte 120 to the start of a character, so that none is split. With one ASCII
    // byte before two-byte letters, byte 120 is the second half of a letter; `cut` becomes 119 and
    // the result has 122 bytes. The text has been fixed already, so a lead byte is found.
    size_t cut = 120;
    while (static_cast<unsigned char>(text[cut]) >= 0x80 &&
           static_cast<unsigned char>(text[cut]) <= 0xBF)
      --cut;
    text = text.substr(0, cut) + "...";
  }
  return text;
}

JudgeView PreviewEjudge(const CheckerRun& run) {
  std::string output = run.standard_output + run.standard_error;
  // Adds to `output` itself, so the line reaches the jury's report. It also makes `output`
  // non-empty, but it is used with "Check failed" alone, where the contestant gets no comment.
  const auto log = [&](const std::string& line) { output += "\n\nrun: " + line + "\n"; };
  std::string verdict;
  if (run.exit_code < 0) {
    log("checker terminated with signal " + Number(-run.exit_code) + " (" +
        SignalName(-run.exit_code) + ")");
    verdict = "Check failed";
  } else {
    int code = run.exit_code;
    // Testlib's 1 and 2 become 5 and 4, the codes tested below for a wrong answer and a
    // presentation error. A checker that uses 4 and 5 directly gets the same verdicts.
    if (code == 1) code = 5;
    if (code == 2) code = 4;
    if (code == 0)
      verdict = "OK";
    else if (code == 4)
      verdict = "Presentation error";
    else if (code == 5)
      verdict = "Wrong answer";
    else if (code == 6)
      verdict = "Check failed";
    else {
      log("checker exited with code " + Number(code));
      verdict = "Check failed";
    }
  }
  // The report keeps the first max_file_length bytes, marks a cut, and
  // fixes the UTF-8.
  constexpr size_t kMaxFileLength = 65536;
  std::string jury = output;
  if (jury.size() > kMaxFileLength) {
    // The character at the cut is taken off whole. `start` goes back over continuation bytes, and
    // if a lead byte stands before them the text ends ahead of it: D0 96 at the end loses both
    // bytes, even though it was complete. After an ASCII byte nothing more goes. Otherwise the fix
    // below could leave '?' marks made by the cut alone.
    jury.resize(kMaxFileLength);
    size_t end = jury.size();
    size_t start = end;
    while (start > 0 && (static_cast<unsigned char>(jury[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0 && static_cast<unsigned char>(jury[start - 1]) >= 0xC0) jury.resize(start - 1);
    jury += "\n\xE2\x80\xA6\n";
  }
  jury = EjudgeFixUtf8(jury);
  // A failed check is kept from the contestant, whose comment is empty then. Otherwise the comment
  // is made from the whole output and not from the shortened report.
  const bool commented = verdict != "Check failed" && !output.empty();
  const std::optional<double> score = verdict == "OK"             ? std::optional<double>(100)
                                      : verdict == "Check failed" ? std::nullopt
                                                                  : std::optional<double>(0);
  return View(verdict, score, commented ? EjudgeComment(output) : "", jury);
}

// ---------------------------------------------------------------------------
// CMS (cms/grading/steps/trusted.py): a clean exit, the outcome on standard
// output's first line, the text on standard error's first line.

// A line of Python's text mode: '\n', "\r\n" and a lone '\r' all end one.
std::vector<std::string> PythonLines(std::string_view s) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' || s[i] == '\r') {
      // Takes the LF with its CR, or "\r\n" would give an extra empty line and move the lines
      // after it.
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += s[i];
    }
  }
  // Text that ends with a line end adds no empty line: "a\n" is one line and "" is none, so
  // callers must test for an empty list. Empty lines in the middle are kept.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Python's str.strip() for the characters a checker's line may hold.
std::string PythonStrip(std::string_view valid) {
  const std::vector<uint32_t> points = CodePoints(valid);
  const auto space = [](uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
  };
  size_t from = 0, to = points.size();
  while (from < to && space(points[from])) ++from;
  while (to > from && space(points[to - 1])) --to;
  return FromCodePoints(points, from, to);
}

// _sanitize_message: no control character but TAB, and no code point from
// U+007F to U+00BF; '%' doubled. `refused` gets the first one refused.
std::optional<std::string> CmsSanitize(std::string_view valid, uint32_t* refused) {
  // Everything is checked before the output is built, so a refused text gives nothing at all.
  // `refused` is written only in that case.
  for (const uint32_t c : CodePoints(valid)) {
    if (c <= 0x08 || (c >= 0x0A && c <= 0x1F) || (c >= 0x7F && c <= 0xBF)) {
      *refused = c;
      return std::nullopt;
    }
  }
  std::string out;
  // Bytes can be copied one by one, since '%' does not occur inside a multi-byte UTF-8 character.
  // "50%" becomes "50%%".
  for (const char c : valid) {
    out += c;
    if (c == '%') out += '%';
  }
  return out;
}

JudgeView PreviewCms(const CheckerRun& run) {
  const auto failed = [](const std::string& why) {
    return View("Evaluation failed", std::nullopt, "", why);
  };
  // Stands for a signal as well as for testlib's non-zero verdict codes: a checker for this judge
  // has to exit with 0 and give its verdict as a number.
  if (run.exit_code != 0) return failed("Sandbox failed during checker step.");
  // Both streams are checked whole before they are split into lines, as PythonStrip and
  // CmsSanitize work on code points. A bad byte in a later line that is not shown also fails the
  // run.
  if (!IsUtf8(run.standard_output)) return failed("Cannot decode the outcome.");
  if (!IsUtf8(run.standard_error)) return failed("Cannot decode the text.");
  uint32_t refused = 0;
  // Reads `refused` when it is called, so it belongs right after a CmsSanitize that returned
  // nothing. It serves the text and the admin lines alike.
  const auto refusal = [&] {
    char text[48];
    std::snprintf(text, sizeof text, "Invalid character in outcome: 0x%02x",
                  static_cast<unsigned>(refused));
    return failed(text);
  };
  const std::vector<std::string> out_lines = PythonLines(run.standard_output);
  const std::vector<std::string> err_lines = PythonLines(run.standard_error);
  const std::string outcome_text = PythonStrip(out_lines.empty() ? "" : out_lines[0]);
  // The text is checked before the outcome is parsed, so when both are bad the refused character
  // is what the jury reads.
  std::optional<std::string> text =
      CmsSanitize(PythonStrip(err_lines.empty() ? "" : err_lines[0]), &refused);
  if (!text) return refusal();
  std::string admin;
  bool has_admin = false;
  // From the second line on, only those with the ADMIN_MESSAGE: mark count. They are joined with
  // spaces, and `has_admin` keeps an empty first part apart from no part at all. 14 is the length
  // of the mark.
  for (size_t i = 1; i < err_lines.size(); ++i) {
    const std::string line = PythonStrip(err_lines[i]);
    if (!StartsWith(line, "ADMIN_MESSAGE:")) continue;
    const std::optional<std::string> part =
        CmsSanitize(PythonStrip(std::string_view(line).substr(14)), &refused);
    if (!part) return refusal();
    admin = has_admin ? admin + " " + *part : *part;
    has_admin = true;
  }
  const std::optional<double> outcome = DecimalNumber(outcome_text);
  if (!outcome) return failed("Outcome is not a float.");
  // Three known keys become fixed texts; with another key the text stays as written, "translate:"
  // included.
  if (StartsWith(*text, "translate:")) {
    const std::string key = PythonStrip(std::string_view(*text).substr(10));
    if (key == "success")
      *text = "Output is correct";
    else if (key == "partial")
      *text = "Output is partially correct";
    else if (key == "wrong")
      *text = "Output isn't correct";
  }
  // The outcome is a fraction of the full score: 0.5 is Partially correct and scores 50. Values
  // outside 0 to 1 are not clamped, so 1.2 is Correct with 120.
  const char* verdict = *outcome >= 1   ? "Correct"
                        : *outcome <= 0 ? "Not correct"
                                        : "Partially correct";
  return View(verdict, *outcome * 100, *text, has_admin ? *text + "\n" + admin : *text);
}

// ---------------------------------------------------------------------------
// The judges, by checkjudge's names.

struct JudgeModel {
  // `preview` takes the run as it is and does its own decoding and cutting, because the judges
  // differ in both.
  std::string_view name;
  JudgeView (*preview)(const CheckerRun&);
};

// A judge is known to PreviewJudge and KnownJudge once it has a row here. Names are compared
// exactly, so capital letters do not match.
constexpr JudgeModel kJudges[] = {
    {"testlib", PreviewTestlib},   {"polygon", PreviewPolygon},
    {"pcms2", PreviewPcms2},       {"contester", PreviewContester},
    {"hydro", PreviewHydro},       {"libreoj", PreviewLibreoj},
    {"uoj", PreviewUoj},           {"dmoj", PreviewDmoj},
    {"qduoj", PreviewQduoj},       {"hustoj", PreviewHustoj},
    {"sio2", PreviewSio2},         {"kattis", PreviewKattis},
    {"domjudge", PreviewDomjudge}, {"pc2", PreviewPc2},
    {"ejudge", PreviewEjudge},     {"cms", PreviewCms},
};

const JudgeModel* FindModel(std::string_view judge) {
  for (const JudgeModel& model : kJudges)
    if (model.name == judge) return &model;
  return nullptr;
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  // A view may hold raw checker bytes or a character split by a byte limit. Each byte that is not
  // UTF-8 becomes a U+FFFD, so the JSON is valid whatever the view holds.
  const std::string valid = DecodeLossy(text, Lossy::kEachByte);
  for (const char c : valid) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"')
      out += "\\\"";
    else if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (u < 0x20) {
      // Room for the backslash, the 'u', four digits and the ending NUL.
      char escaped[7];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace preview_detail

bool KnownJudge(std::string_view judge) { return preview_detail::FindModel(judge) != nullptr; }

JudgeView PreviewJudge(std::string_view judge, const CheckerRun& run) {
  // The name must be one that KnownJudge accepts: FindModel gives null for others, and its result
  // is used here without a test.
  return preview_detail::FindModel(judge)->preview(run);
}

std::string JudgeViewJson(const JudgeView& view) {
  std::string out = "{\"verdict\":";
  preview_detail::AppendJsonString(out, view.verdict);
  out += ",\"score\":";
  if (view.score) {
    // Whole numbers as digits, others as plain decimals.
    char number[64];
    // Whole scores below 1e15 print without a point, 100 as "100". Others get one decimal place
    // more at a time until the text reads back as the same double, so 37.5 stops after one place.
    const double score = *view.score;
    bool plain = false;
    if (std::floor(score) == score && std::fabs(score) < 1e15) {
      std::snprintf(number, sizeof number, "%.0f", score);
      plain = true;
    } else if (std::fabs(score) < 1e15) {
      // The fewest places that read back the same.
      for (int places = 1; places <= 20 && !plain; ++places) {
        std::snprintf(number, sizeof number, "%.*f", places, score);
        plain = std::strtod(number, nullptr) == score;
      }
    }
    // Reached for values of 1e15 and more, and for fractions that 20 places do not restore.
    // Seventeen significant digits are enough to give any double back.
    if (!plain) std::snprintf(number, sizeof number, "%.17g", score);
    // JSON has no form for infinity or NaN, so such a score comes out as null, the same as no
    // score.
    out += std::isfinite(*view.score) ? number : "null";
  } else {
    out += "null";
  }
  out += ",\"contestant\":";
  preview_detail::AppendJsonString(out, view.contestant);
  out += ",\"jury\":";
  preview_detail::AppendJsonString(out, view.jury);
  out += '}';
  return out;
}

}  // namespace checkjudge
