#include "checkjudge/verdict.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "chkio/cp866.h"

namespace checkjudge {
namespace {

constexpr auto kSegcheckPassed = chkio::Cp866(u8"Тест прошел");
constexpr auto kSegcheckFailed = chkio::Cp866(u8"НЕ прошел");
constexpr auto kGiveTestNumber = chkio::Cp866(u8"Задайте номер теста!");
constexpr auto kParameterError = chkio::Cp866(u8"Ошибка в параметре!");
constexpr auto kCodecheckPassed = chkio::Cp866(u8"Совпадений не обнаружено!");
constexpr auto kCodecheckFailed = chkio::Cp866(u8"Тест не пройден.");

void AppendUtf8(std::string* out, uint32_t code) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | code >> 6));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | code >> 12));
    out->push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The report's lines, without their line ends.
std::vector<std::string_view> LinesOf(std::string_view report) {
  std::vector<std::string_view> lines;
  while (!report.empty()) {
    size_t end = report.find("\r\n");
    if (end == std::string_view::npos) end = report.size();
    lines.push_back(report.substr(0, end));
    report.remove_prefix(end + 2 > report.size() ? report.size() : end + 2);
  }
  return lines;
}

bool Contains(std::string_view line, std::string_view part) {
  return line.find(part) != std::string_view::npos;
}

Judgement Make(Verdict verdict, std::string_view detail) {
  return {verdict, std::string(VerdictName(verdict)) + ": " + Cp866ToUtf8(std::string(detail))};
}

}  // namespace

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kAccepted: return "accepted";
    case Verdict::kWrongAnswer: return "wrong answer";
    case Verdict::kPresentationError: return "presentation error";
    case Verdict::kJudgeError: return "judge error";
  }
  return "judge error";
}

std::string Cp866ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 7) continue;  // the bell of a failed verdict
    if (c == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      AppendUtf8(&out, chkio::Cp866Character(c));
    }
  }
  return out;
}

Judgement Judge(const Outcome& outcome) {
  if (!outcome.trouble.empty()) return {Verdict::kJudgeError, "judge error: " + outcome.trouble};
  if (outcome.output_missing) {
    return {Verdict::kPresentationError, "presentation error: the contestant's output is missing"};
  }
  if (outcome.input_malformed) {
    return {Verdict::kJudgeError, "judge error: the task input holds a malformed number"};
  }
  if (!outcome.ran) return {Verdict::kJudgeError, "judge error: the checker did not end by itself"};
  if (outcome.exit_code == 106) {
    return {Verdict::kPresentationError,
            "presentation error: the contestant's output holds a malformed number"};
  }
  if (outcome.exit_code != 0) {
    std::string message = Cp866ToUtf8(outcome.segcheck ? outcome.report : outcome.message);
    size_t at = message.find("Runtime error");
    std::string detail = at == std::string::npos ? "exit code " + std::to_string(outcome.exit_code)
                                                 : message.substr(at);
    while (!detail.empty() && detail.back() == '\n') detail.pop_back();
    return {Verdict::kJudgeError, "judge error: the checker failed: " + detail};
  }
  std::vector<std::string_view> lines = LinesOf(outcome.report);
  if (outcome.segcheck) {
    for (std::string_view line : lines) {
      if (line == kGiveTestNumber || line == kParameterError) {
        return Make(Verdict::kJudgeError, line);
      }
    }
    if (!lines.empty() && Contains(lines.back(), kSegcheckFailed)) {
      // The deciding line: the first problem found, else the verdict.
      return Make(Verdict::kWrongAnswer, lines.size() > 2 ? lines[1] : lines.back());
    }
    if (!lines.empty() && lines.back() == kSegcheckPassed) {
      return Make(Verdict::kAccepted, lines.back());
    }
  } else {
    for (std::string_view line : lines) {
      if (line == kCodecheckPassed) return Make(Verdict::kAccepted, line);
      if (Contains(line, kCodecheckFailed)) return Make(Verdict::kWrongAnswer, line);
    }
  }
  return {Verdict::kJudgeError, "judge error: the checker's report has no verdict"};
}

std::string MessageText(const Judgement& judgement, const Outcome& outcome) {
  std::string text = judgement.headline + "\n";
  text += Cp866ToUtf8(outcome.report);
  if (!text.empty() && text.back() != '\n') text += '\n';
  if (!outcome.message.empty()) {
    text += Cp866ToUtf8(outcome.message);
    if (text.back() != '\n') text += '\n';
  }
  return text;
}

}  // namespace checkjudge
