#include "checkjudge/protocol.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace checkjudge {
namespace {

constexpr char kCmsPrefix[] = "ADMIN_MESSAGE: ";

// testlib's exit codes and outcome names.
int TestlibCode(Verdict verdict) {
  switch (verdict) {
    case Verdict::kAccepted: return 0;
    case Verdict::kWrongAnswer: return 1;
    case Verdict::kPresentationError: return 2;
    case Verdict::kJudgeError: return 3;
  }
  return 3;
}

const char* TestlibOutcome(Verdict verdict) {
  switch (verdict) {
    case Verdict::kAccepted: return "accepted";
    case Verdict::kWrongAnswer: return "wrong-answer";
    case Verdict::kPresentationError: return "presentation-error";
    case Verdict::kJudgeError: return "fail";
  }
  return "fail";
}

int EjudgeCode(Verdict verdict) {
  switch (verdict) {
    case Verdict::kAccepted: return 0;
    case Verdict::kWrongAnswer: return 5;
    case Verdict::kPresentationError: return 4;
    case Verdict::kJudgeError: return 6;
  }
  return 6;
}

// The byte of windows-1251 for the code points U+0080 to U+2122 that it
// holds, 0 for the rest: its letters U+0410 to U+044F are 0xC0 to 0xFF and
// need no table.
unsigned char Windows1251Byte(uint32_t code) {
  if (code >= 0x410 && code <= 0x44F) return static_cast<unsigned char>(code - 0x410 + 0xC0);
  static constexpr uint16_t kHigh[64] = {
      0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
      0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
      0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
      0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
      0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
      0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
      0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
      0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
  };
  for (int i = 0; i < 64; ++i) {
    if (code != 0 && kHigh[i] == code) return static_cast<unsigned char>(0x80 + i);
  }
  return 0;
}

// The length of the UTF-8 character that begins `text`, and its code point;
// 0 when `text` begins with no whole, shortest-form character.
size_t Utf8Character(std::string_view text, uint32_t* code) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = byte(0);
  size_t length = first < 0x80 ? 1 : first >= 0xC2 && first <= 0xDF ? 2
                  : first >= 0xE0 && first <= 0xEF                ? 3
                  : first >= 0xF0 && first <= 0xF4                ? 4
                                                                  : 0;
  if (length == 0 || length > text.size()) return 0;
  uint32_t value = length == 1 ? first : first & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    value = value << 6 | (byte(i) & 0x3F);
  }
  static constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  *code = value;
  return length;
}

// Calls `take` with each piece of `text` as testlib writes it into its
// result file, each piece whole or not at all: the text in windows-1251,
// "&", "<", ">" and '"' as entities and control characters as ".", as
// testlib's xmlSafeWrite does. What windows-1251 lacks is written as the
// "\xNN" of its UTF-8 bytes, as are bytes of no UTF-8 character, so every
// character of the file is one that XML 1.0 allows (windows-1251 holds no
// U+FFFE or U+FFFF, and its 0x98 is never written).
template <typename Take>
void ForEachTestlibPiece(std::string_view text, Take take) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t at = 0; at < text.size();) {
    uint32_t code = 0;
    size_t length = Utf8Character(text.substr(at), &code);
    char piece[16];
    size_t size = 0;
    if (length == 1) {
      switch (code) {
        case '&': size = 5, std::memcpy(piece, "&amp;", size); break;
        case '<': size = 4, std::memcpy(piece, "&lt;", size); break;
        case '>': size = 4, std::memcpy(piece, "&gt;", size); break;
        case '"': size = 6, std::memcpy(piece, "&quot;", size); break;
        default: size = 1, piece[0] = code < 0x20 ? '.' : static_cast<char>(code);
      }
    } else if (unsigned char byte = length > 1 ? Windows1251Byte(code) : 0; byte != 0) {
      size = 1, piece[0] = static_cast<char>(byte);
    } else {
      if (length == 0) length = 1;  // one stray byte
      for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[at + i]);
        piece[size++] = '\\', piece[size++] = 'x';
        piece[size++] = kHex[c >> 4], piece[size++] = kHex[c & 15];
      }
    }
    if (!take(std::string_view(piece, size))) return;
    at += length;
  }
}

// The bytes `text` takes in testlib's result file.
size_t TestlibXmlSize(std::string_view text) {
  size_t size = 0;
  ForEachTestlibPiece(text, [&](std::string_view piece) {
    size += piece.size();
    return true;
  });
  return size;
}

// testlib's result file with -appes, in its own layout: one line, as
// testlib writes it, with as much of `message` as the file's `limit`
// leaves room for. The message's last line end goes; the others become "."
// as every control character does.
std::string TestlibResultFile(Verdict verdict, std::string_view message, size_t limit) {
  std::string head = std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?>") +
                     "<result outcome = \"" + TestlibOutcome(verdict) + "\">";
  const std::string tail = "</result>\n";
  if (!message.empty() && message.back() == '\n') message.remove_suffix(1);
  size_t room = limit > head.size() + tail.size() ? limit - head.size() - tail.size() : 0;
  std::string file;
  // Made at about its final size (windows-1251 takes a Cyrillic letter in
  // one byte where UTF-8 takes two): a message near a large limit is not
  // copied again and again as the file grows.
  file.reserve(head.size() + std::min(message.size(), room) + tail.size());
  file = head;
  ForEachTestlibPiece(message, [&](std::string_view piece) {
    if (piece.size() > room) return false;
    room -= piece.size();
    file += piece;
    return true;
  });
  return file + tail;
}

// CMS shows the lines after the first to the administrators only.
std::string CmsMessage(Verdict verdict, const std::string& message) {
  std::string text = verdict == Verdict::kAccepted ? "translate:success\n" : "translate:wrong\n";
  size_t lines = 0;
  for (char c : message) lines += c == '\n';
  text.reserve(text.size() + message.size() + (lines + 1) * (sizeof kCmsPrefix - 1 + 1));
  size_t start = 0;
  while (start < message.size()) {
    size_t end = message.find('\n', start);
    if (end == std::string::npos) end = message.size();
    text += kCmsPrefix;
    text.append(message, start, end - start);
    text += '\n';
    start = end + 1;
  }
  return text;
}

const char* ProtocolName(Protocol protocol) {
  switch (protocol) {
    case Protocol::kTestlib: return "testlib";
    case Protocol::kKattis: return "kattis";
    case Protocol::kEjudge: return "ejudge";
    case Protocol::kCms: return "cms";
  }
  return "";
}

// The XML result file's frame around the message, with room to spare.
constexpr size_t kXmlFrame = 128;

// What a judge keeps of a message: --message-limit, or its own default.
size_t JudgeLimit(const Invocation& invocation) {
  if (invocation.message_limit != 0) return invocation.message_limit;
  switch (invocation.protocol) {
    case Protocol::kTestlib: return 30000;
    case Protocol::kKattis: return 48000;
    case Protocol::kEjudge: return 60000;
    case Protocol::kCms: return 48000;
  }
  return 30000;
}

size_t CmsCost(std::string_view line) { return sizeof kCmsPrefix - 1 + line.size() + 1; }

// The same message goes to standard error as it is and into the result
// file: a line costs the more of the two.
size_t XmlCost(std::string_view line) {
  size_t plain = PlainCost(line);
  size_t xml = TestlibXmlSize(line) + 1;
  return plain > xml ? plain : xml;
}

}  // namespace

size_t MessageBudget(const Invocation& invocation) {
  size_t budget = JudgeLimit(invocation);
  if (invocation.protocol == Protocol::kTestlib && !invocation.result_file.empty()) {
    budget = budget > 2 * kXmlFrame ? budget - kXmlFrame : budget / 2;
  }
  return budget;
}

LineCost MessageCost(const Invocation& invocation) {
  if (invocation.protocol == Protocol::kCms) return CmsCost;
  if (invocation.protocol == Protocol::kTestlib && !invocation.result_file.empty()) return XmlCost;
  return PlainCost;
}

Delivery Deliver(const Invocation& invocation, Verdict verdict, std::string message) {
  Delivery delivery = DeliverUsageError(ProtocolName(invocation.protocol), "");
  delivery.failed_exit_code = delivery.exit_code;
  switch (invocation.protocol) {
    case Protocol::kTestlib:
      delivery.exit_code = TestlibCode(verdict);
      if (!invocation.result_file.empty()) {
        delivery.file_path = invocation.result_file;
        delivery.file_content = invocation.appes
                                    ? TestlibResultFile(verdict, message, JudgeLimit(invocation))
                                    : message;
      }
      delivery.standard_error = std::move(message);
      break;
    case Protocol::kKattis: {
      delivery.exit_code = verdict == Verdict::kAccepted  ? 42
                           : verdict == Verdict::kJudgeError ? 1
                                                             : 43;
      std::string directory = invocation.feedback_dir;
      if (!directory.empty() && directory.back() != '/') directory += '/';
      delivery.file_path = directory + "judgemessage.txt";
      delivery.file_content = std::move(message);
      break;
    }
    case Protocol::kEjudge:
      delivery.exit_code = EjudgeCode(verdict);
      delivery.standard_error = std::move(message);
      break;
    case Protocol::kCms:
      if (verdict == Verdict::kJudgeError) {
        delivery.exit_code = 1;  // a comparator that cannot judge
        delivery.standard_error = std::move(message);
      } else {
        delivery.exit_code = 0;
        delivery.standard_output = verdict == Verdict::kAccepted ? "1.0\n" : "0.0\n";
        delivery.standard_error = CmsMessage(verdict, message);
      }
      break;
  }
  return delivery;
}

Delivery DeliverUsageError(const std::string& protocol, const std::string& message) {
  Delivery delivery;
  delivery.standard_error = message;
  if (protocol == "testlib") {
    delivery.exit_code = 3;
  } else if (protocol == "ejudge") {
    delivery.exit_code = 6;
  } else {
    delivery.exit_code = 1;  // kattis, cms and an unknown protocol: a judge error
  }
  return delivery;
}

}  // namespace checkjudge
