#include "checkjudge/verdict.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "chkio/cp866.h"

namespace checkjudge {
namespace {

// The characters of code page 866 from byte 128 on.
constexpr uint16_t kUpperHalf[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419,
    0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D,
    0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592,
    0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518,
    0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443,
    0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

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
      AppendUtf8(&out, kUpperHalf[c - 0x80]);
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
