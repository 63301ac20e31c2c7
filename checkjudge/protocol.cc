#include "checkjudge/protocol.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "checkjudge/utf8.h"

namespace checkjudge {
namespace {

constexpr char kCmsPrefix[] = "ADMIN_MESSAGE: ";

// testlib's outcome names in its XML result file.
const char* TestlibOutcome(Verdict verdict) {
  switch (verdict) {
    case Verdict::kAccepted:
      return "accepted";
    case Verdict::kWrongAnswer:
      return "wrong-answer";
    case Verdict::kPresentationError:
      return "presentation-error";
    case Verdict::kJudgeError:
      return "fail";
  }
  return "fail";
}

// The length of the UTF-8 character that begins `text`, and its code point;
// 0 when `text` begins with no whole, shortest-form character.
size_t Utf8Character(std::string_view text, uint32_t* code) {
  size_t maximal = 0;
  size_t length = Utf8SequenceAt(text, 0, &maximal);
  if (length != 0) *code = Utf8CodePoint(text, 0, length);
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
  for (size_t at = 0; at < text.size();) {
    uint32_t code = 0;
    size_t length = Utf8Character(text.substr(at), &code);
    char piece[16];
    size_t size = 0;
    if (length == 1) {
      switch (code) {
        case '&':
          size = 5, std::memcpy(piece, "&amp;", size);
          break;
        case '<':
          size = 4, std::memcpy(piece, "&lt;", size);
          break;
        case '>':
          size = 4, std::memcpy(piece, "&gt;", size);
          break;
        case '"':
          size = 6, std::memcpy(piece, "&quot;", size);
          break;
        default:
          size = 1, piece[0] = code < 0x20 ? '.' : static_cast<char>(code);
      }
    } else if (unsigned char byte = length > 1 ? Windows1251Byte(code) : 0; byte != 0) {
      size = 1, piece[0] = static_cast<char>(byte);
    } else {
      if (length == 0) length = 1;  // one stray byte
      for (size_t i = 0; i < length; ++i, size += 4) {
        ByteEscape(static_cast<unsigned char>(text[at + i]), piece + size);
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

// testlib's word for a verdict, as its quit writes it before the message.
const char* TestlibWord(Verdict verdict) {
  switch (verdict) {
    case Verdict::kAccepted:
      return "ok ";
    case Verdict::kWrongAnswer:
      return "wrong answer ";
    case Verdict::kPresentationError:
      return "wrong output format ";
    case Verdict::kJudgeError:
      return "FAIL ";
  }
  return "FAIL ";
}

// `message` as a testlib checker's quitf writes it: testlib's word for the
// verdict in place of the headline's "verdict: ".
std::string InTestlibWords(Verdict verdict, std::string message) {
  std::string name = std::string(VerdictName(verdict)) + ": ";
  if (message.compare(0, name.size(), name) == 0) {
    message.replace(0, name.size(), TestlibWord(verdict));
  } else {
    message.insert(0, TestlibWord(verdict));
  }
  return message;
}

// The first line of `message`, without its end.
std::string_view FirstLine(std::string_view message) {
  return message.substr(0, message.find('\n'));
}

// The characters of printable UTF-8 text.
size_t Characters(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// At most `limit` characters of printable UTF-8 text: whole words where a
// space leaves room, else whole characters.
std::string CutToCharacters(std::string_view text, size_t limit) {
  if (Characters(text) <= limit) return std::string(text);
  size_t end = 0;
  for (size_t count = 0; end < text.size(); ++end) {
    if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && count++ == limit) break;
  }
  size_t space = text.rfind(' ', end);
  if (space != std::string_view::npos && space > 0) end = space;
  return std::string(text.substr(0, end));
}

// DMOJ's feedback: the headline's words after the verdict, within what its
// results table keeps.
constexpr size_t kDmojFeedback = 50;

std::string DmojFeedback(std::string_view message) {
  std::string_view line = FirstLine(message);
  size_t after = line.find(": ");
  if (after != std::string_view::npos) line.remove_prefix(after + 2);
  return CutToCharacters(line, kDmojFeedback);
}

// What a judge keeps of a message: --message-limit, or its own default.
size_t JudgeLimit(const Invocation& invocation) {
  if (invocation.message_limit != 0) return invocation.message_limit;
  return invocation.judge->budget;
}

// The XML result file's frame around the message, with room to spare.
constexpr size_t kXmlFrame = 128;

size_t CmsCost(std::string_view line) { return sizeof kCmsPrefix - 1 + line.size() + 1; }

// The XML result file takes the message escaped.
size_t XmlCost(std::string_view line) {
  size_t plain = PlainCost(line);
  size_t xml = TestlibXmlSize(line) + 1;
  return plain > xml ? plain : xml;
}

// A judge that counts characters: code points, or JavaScript's UTF-16
// units (a character beyond U+FFFF takes two).
size_t CharacterCost(std::string_view line) { return Characters(line) + 1; }

size_t Utf16Cost(std::string_view line) {
  size_t units = 0;
  for (char c : line) {
    unsigned char byte = static_cast<unsigned char>(c);
    units += (byte & 0xC0) != 0x80 ? 1 : 0;
    units += byte >= 0xF0 ? 1 : 0;
  }
  return units + 1;
}

// testlib answers standard error so when its message is in the result file.
constexpr char kSeeResultFile[] = "\nSee file to check exit message\n";

// A judge error in the words and on the channel `judge` reads it.
void PutJudgeError(const JudgeRow& judge, std::string message, Delivery* delivery) {
  delivery->exit_code = judge.judge_error;
  if (judge.Reads(kTestlibWords))
    message = InTestlibWords(Verdict::kJudgeError, std::move(message));
  if (judge.Reads(kQuietJudgeError)) {
    delivery->standard_output = std::move(message);
  } else {
    delivery->standard_error = std::move(message);
  }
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
  if (invocation.message_limit != 0) return PlainCost;
  switch (invocation.judge->measure) {
    case Measure::kBytes:
      return PlainCost;
    case Measure::kCharacters:
      return CharacterCost;
    case Measure::kUtf16Units:
      return Utf16Cost;
  }
  return PlainCost;
}

size_t HeadlineRoom(const Invocation& invocation) {
  // A character takes a byte at least: a headline of that many bytes fits.
  size_t budget = MessageBudget(invocation);
  size_t room = budget > 1 ? budget - 1 : 0;
  return room < kHeadlineLimit ? room : kHeadlineLimit;
}

Delivery Deliver(const Invocation& invocation, Verdict verdict, std::string message,
                 const std::string& jury_line) {
  const JudgeRow& judge = *invocation.judge;
  Delivery delivery;
  delivery.failed_exit_code = judge.judge_error;
  switch (verdict) {
    case Verdict::kAccepted:
      delivery.exit_code = judge.accepted;
      break;
    case Verdict::kWrongAnswer:
      delivery.exit_code = judge.wrong_answer;
      break;
    case Verdict::kPresentationError:
      delivery.exit_code = judge.presentation_error;
      break;
    case Verdict::kJudgeError:
      delivery.exit_code = judge.judge_error;
      break;
  }
  // What the contestant is shown comes from `message`; what the jury reads
  // ends with the jury's line.
  std::string jury = message + jury_line;
  switch (invocation.protocol) {
    case Protocol::kTestlib:
      if (judge.Reads(kFeedbackLine)) delivery.standard_output = DmojFeedback(message);
      if (!invocation.result_file.empty()) {
        std::string content = invocation.appes
                                  ? TestlibResultFile(verdict, jury, JudgeLimit(invocation))
                                  : InTestlibWords(verdict, std::move(jury));
        delivery.files.push_back({invocation.result_file, std::move(content), "the result file"});
        delivery.standard_error = kSeeResultFile;
      } else if (verdict == Verdict::kJudgeError && judge.Reads(kQuietJudgeError)) {
        delivery.standard_output = InTestlibWords(verdict, std::move(jury));
      } else {
        delivery.standard_error = InTestlibWords(verdict, std::move(jury));
      }
      break;
    case Protocol::kKattis: {
      std::string directory = invocation.feedback_dir;
      if (!directory.empty() && directory.back() != '/') directory += '/';
      if (judge.Reads(kTeamMessage) && invocation.team_message != TeamMessage::kNone) {
        std::string team = invocation.team_message == TeamMessage::kReport
                               ? message
                               : std::string(FirstLine(message)) + "\n";
        delivery.files.push_back(
            {directory + "teammessage.txt", std::move(team), "the team message"});
      }
      if (judge.Reads(kJudgementDetails)) {
        delivery.files.push_back(
            {directory + "judgementdetails.txt", jury, "the judgement details"});
      }
      delivery.files.push_back(
          {directory + "judgemessage.txt", std::move(jury), "the judge message"});
      break;
    }
    case Protocol::kCms:
      if (verdict == Verdict::kJudgeError) {
        delivery.standard_error = std::move(jury);  // a comparator that cannot judge
      } else {
        delivery.standard_output = verdict == Verdict::kAccepted ? "1.0\n" : "0.0\n";
        delivery.standard_error = CmsMessage(verdict, jury);
      }
      break;
    case Protocol::kSio2:
      // Line 1 decides: OK or anything else; line 2 is what the contestant
      // reads; line 3 the percentage of the test's points.
      if (verdict != Verdict::kJudgeError) {
        bool accepted = verdict == Verdict::kAccepted;
        delivery.standard_output = std::string(accepted ? "OK\n" : "WRONG\n") +
                                   std::string(FirstLine(message)) + "\n" +
                                   (accepted ? "100\n" : "0\n");
      }
      delivery.standard_error = std::move(jury);
      break;
    case Protocol::kEjudge:
    case Protocol::kHustoj:
    case Protocol::kQduoj:
      delivery.standard_error = std::move(jury);
      break;
  }
  return delivery;
}

Delivery DeliverUsageError(const std::string& name, const std::string& message) {
  Delivery delivery;
  const JudgeRow* judge = FindJudge(name);
  if (judge == nullptr) {
    delivery.exit_code = 1;  // no judge's: a failure whatever reads it
    delivery.standard_error = message;
  } else {
    PutJudgeError(*judge, message, &delivery);
  }
  delivery.failed_exit_code = delivery.exit_code;
  return delivery;
}

Delivery DeliverFailedDelivery(const Invocation& invocation, const Delivery& delivered,
                               const std::string& message) {
  Delivery delivery;
  PutJudgeError(*invocation.judge, message, &delivery);
  delivery.exit_code = delivered.failed_exit_code;
  delivery.failed_exit_code = delivered.failed_exit_code;
  return delivery;
}

std::string JudgeListing() {
  size_t count = 0;
  const JudgeRow* rows = AllJudges(&count);
  std::string listing;
  for (size_t i = 0; i < count; ++i) {
    const JudgeRow& row = rows[i];
    const char* unit = row.measure == Measure::kBytes        ? "bytes"
                       : row.measure == Measure::kCharacters ? "characters"
                                                             : "UTF-16 units";
    std::string name = row.name;
    name.resize(name.size() < 10 ? 10 : name.size(), ' ');
    listing += name + " " + row.judge + "; " + ProtocolWord(row.protocol) + " convention; keeps " +
               std::to_string(row.budget) + " " + unit + " of a message; " + row.note + "\n";
  }
  return listing;
}

}  // namespace checkjudge
