// Feeds a report to the judge's message builder in random blocks and checks
// the message against a plain model: the same message whatever the blocks;
// within the budget; valid UTF-8; the headline, then the report's first lines
// as the model makes them, the count of what is left out, the report's last
// lines and the lines that follow the report; a first line that keeps its
// words whole. Also checks Headline alone on any text.
//
// Input: the budget's byte, the cost's byte, two bytes that seed the blocks,
// the length of the text after the report, that text, then the report.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checkjudge/message.h"
#include "checkjudge/verdict.h"
#include "chkio/cp866.h"
#include "fuzz/property.h"

namespace {

using fuzz::Check;
using checkjudge::kCutMark;
using checkjudge::kMessageLineLimit;

size_t PrefixCost(std::string_view line) { return 15 + line.size() + 1; }

size_t EscapedCost(std::string_view line) {
  size_t cost = line.size() + 1;
  for (char c : line) cost += c == '<' || c == '>' ? 3 : c == '&' ? 4 : c == '"' ? 5 : 0;
  return cost;
}

bool ValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    uint32_t code = length == 1 ? c : c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// A report line as the message shows it, a piece for each byte.
std::string ModelLine(std::string_view cp866) {
  std::vector<std::string> pieces;
  for (unsigned char c : cp866) {
    if (c == 7) continue;
    if ((c < 0x20 && c != '\t') || c == 0x7F) {  // a tab shows as it is
      static const char kHex[] = "0123456789ABCDEF";
      pieces.push_back(std::string("\\x") + kHex[c >> 4] + kHex[c & 15]);
    } else if (c == '\\') {
      pieces.push_back("\\\\");  // doubled, so that it starts no escape
    } else if (c < 0x80) {
      pieces.push_back(std::string(1, static_cast<char>(c)));
    } else {
      uint16_t code = chkio::Cp866Character(c);
      std::string utf8;
      if (code < 0x800) {
        utf8 += static_cast<char>(0xC0 | code >> 6);
      } else {
        utf8 += static_cast<char>(0xE0 | code >> 12);
        utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      }
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
      pieces.push_back(utf8);
    }
  }
  std::string whole;
  for (const std::string& piece : pieces) whole += piece;
  if (whole.size() <= kMessageLineLimit) return whole;
  std::string cut;
  for (const std::string& piece : pieces) {
    if (cut.size() + piece.size() + kCutMark.size() > kMessageLineLimit) break;
    cut += piece;
  }
  return cut + std::string(kCutMark);
}

struct ModelReport {
  std::vector<std::string> lines;  // as the message shows them
  std::vector<int64_t> raw;        // their bytes in the report, ends included
};

// The reading rules: a CR ends a line, an LF right after it is its end's;
// a last line without an end counts when it has a byte.
ModelReport Lines(std::string_view report) {
  ModelReport model;
  size_t at = 0;
  while (at < report.size()) {
    size_t cr = report.find('\r', at);
    size_t end = cr == std::string_view::npos ? report.size() : cr;
    size_t next = cr == std::string_view::npos ? end : cr + 1;
    if (next < report.size() && cr != std::string_view::npos && report[next] == '\n') ++next;
    model.lines.push_back(ModelLine(report.substr(at, end - at)));
    model.raw.push_back(static_cast<int64_t>(next - at));
    at = next;
  }
  return model;
}

std::vector<std::string> Split(const std::string& message) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < message.size();) {
    size_t end = message.find('\n', at);
    Check(end != std::string::npos, "every line ends with LF");
    lines.push_back(message.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

struct Built {
  std::string message;
  checkjudge::Judgement judgement;
  int64_t lines;
};

Built Build(std::string_view report, size_t budget, checkjudge::LineCost cost, uint32_t seed,
            const std::string& after, bool segcheck) {
  checkjudge::MessageBuilder builder(budget, cost);
  for (size_t at = 0; at < report.size();) {
    size_t block = 1;
    if (seed != 0) {
      seed = seed * 1103515245u + 12345u;
      size_t kind = seed >> 16 & 3;
      block = kind == 0 ? 1 + (seed >> 20 & 7) : kind == 1 ? 1 + (seed >> 18 & 4095) : 65536;
    } else {
      block = report.size();
    }
    if (block > report.size() - at) block = report.size() - at;
    builder.Write(report.data() + at, block);
    at += block;
  }
  builder.Finish();
  checkjudge::Outcome outcome;
  outcome.segcheck = segcheck;
  outcome.ran = true;
  outcome.report = builder.facts();
  Built built;
  built.judgement = checkjudge::Judge(outcome);
  built.lines = builder.facts().lines();
  built.message = builder.Compose(built.judgement.headline, after);
  return built;
}

std::string Notice(int64_t lines, int64_t bytes) {
  return "[" + std::to_string(lines) + " lines of the report (" + std::to_string(bytes) +
         " bytes) not shown]";
}

// Whether `message` is the headline, the model's first `head` lines, the
// notice of what is left, its last `tail` lines and the first `extra` of
// the lines after the report.
bool Matches(const std::vector<std::string>& message, const ModelReport& model,
             const std::vector<std::string>& after, size_t head, size_t tail, size_t extra) {
  size_t n = model.lines.size();
  int64_t left = static_cast<int64_t>(n - head - tail);
  size_t size = 1 + head + (left > 0 ? 1 : 0) + tail + extra;
  if (message.size() != size) return false;
  size_t at = 1;
  for (size_t i = 0; i < head; ++i) {
    if (message[at++] != model.lines[i]) return false;
  }
  if (left > 0) {
    int64_t bytes = 0;
    for (size_t i = head; i < n - tail; ++i) bytes += model.raw[i];
    if (message[at++] != Notice(left, bytes)) return false;
  }
  for (size_t i = n - tail; i < n; ++i) {
    if (message[at++] != model.lines[i]) return false;
  }
  for (size_t i = 0; i < extra; ++i) {
    if (message[at++] != after[i]) return false;
  }
  return true;
}

void CheckHeadline(const std::string& text) {
  std::string full = checkjudge::Printable("judge error: " + text);
  std::string headline = checkjudge::Headline(full);
  Check(headline.size() <= checkjudge::kHeadlineLimit, "headline length");
  Check(ValidUtf8(headline), "headline UTF-8");
  Check(headline.find('\n') == std::string::npos, "headline one line");
  if (full.size() <= checkjudge::kHeadlineLimit) {
    Check(headline == full, "a short headline whole");
    return;
  }
  std::string mark(kCutMark);
  if (headline.size() >= mark.size() && headline.substr(headline.size() - mark.size()) == mark &&
      full.rfind(headline.substr(0, headline.size() - mark.size()), 0) == 0) {
    // Cut inside a first word that had no room: no space after the verdict.
    size_t space = full.find(' ', 13);
    Check(space == std::string::npos || space > checkjudge::kHeadlineLimit, "a word cut with room");
    return;
  }
  Check(full.rfind(headline, 0) == 0, "headline a beginning of the text");
  // What follows is punctuation, then a space: the last word is whole.
  size_t next = headline.size();
  while (next < full.size() && std::string_view(":,;( ").find(full[next]) != std::string::npos &&
         full[next] != ' ') {
    ++next;
  }
  Check(next < full.size() && full[next] == ' ', "headline ends with a whole word");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  size_t budget = 256 + static_cast<size_t>(data[0]) * 64;
  checkjudge::LineCost cost = data[1] % 3 == 0   ? checkjudge::PlainCost
                              : data[1] % 3 == 1 ? PrefixCost
                                                 : EscapedCost;
  bool segcheck = (data[1] & 4) != 0;
  uint32_t seed = static_cast<uint32_t>(data[2] | data[3] << 8) | 1;
  size_t after_size = data[4];
  if (size < 5 + after_size) return 0;
  std::string after_bytes(reinterpret_cast<const char*>(data + 5), after_size);
  std::string_view report(reinterpret_cast<const char*>(data + 5 + after_size),
                          size - 5 - after_size);
  CheckHeadline(after_bytes);

  // What follows the report, as checkjudge makes it of codecheck's output.
  std::string after = checkjudge::MessageLines(after_bytes);
  Check(ValidUtf8(after), "lines after the report UTF-8");
  std::vector<std::string> after_lines = Split(after);
  Check(after_lines == Lines(after_bytes).lines, "the lines after the report");

  Built whole = Build(report, budget, cost, 0, after, segcheck);
  Built blocks = Build(report, budget, cost, seed, after, segcheck);
  Built small = Build(report, budget, cost, seed * 7 + 2, after, segcheck);
  Check(blocks.message == whole.message, "the same message whatever the blocks");
  Check(small.message == whole.message, "the same message whatever the blocks");
  Check(blocks.judgement.headline == whole.judgement.headline, "the same headline");

  ModelReport model = Lines(report);
  Check(whole.lines == static_cast<int64_t>(model.lines.size()), "lines counted");
  const std::string& headline = whole.judgement.headline;
  Check(headline.size() <= checkjudge::kHeadlineLimit, "headline length");
  Check(ValidUtf8(whole.message), "message UTF-8");
  std::vector<std::string> lines = Split(whole.message);
  Check(!lines.empty() && lines[0] == headline, "the headline first");
  size_t spent = 0;
  for (const std::string& line : lines) {
    spent += cost(line);
    Check(line.size() <= kMessageLineLimit, "a line's length");
  }
  Check(spent <= budget || lines.size() == 1, "the budget");

  // The message is the model's, some lines left out as the rule says.
  size_t n = model.lines.size();
  size_t head_most = 0;
  while (head_most < n && head_most + 1 < lines.size() && lines[head_most + 1] == model.lines[head_most]) {
    ++head_most;
  }
  bool matched = lines.size() == 1;
  for (size_t head = head_most + 1; head-- > 0 && !matched;) {
    for (size_t tail = 0; tail <= 4 && head + tail <= n && !matched; ++tail) {
      // Last lines are shown only when the head ends before the report.
      for (size_t extra = 0; extra <= after_lines.size() && !matched; ++extra) {
        matched = Matches(lines, model, after_lines, head, tail, extra);
      }
    }
  }
  Check(matched, "the message is the report's head, a notice, its last lines, what follows");
  return 0;
}
