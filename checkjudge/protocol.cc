#include "checkjudge/protocol.h"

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

std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// CMS shows the lines after the first to the administrators only.
std::string CmsMessage(Verdict verdict, const std::string& message) {
  std::string text = verdict == Verdict::kAccepted ? "translate:success\n" : "translate:wrong\n";
  size_t start = 0;
  while (start < message.size()) {
    size_t end = message.find('\n', start);
    if (end == std::string::npos) end = message.size();
    text += kCmsPrefix + message.substr(start, end - start) + "\n";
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

size_t CmsCost(std::string_view line) { return sizeof kCmsPrefix - 1 + line.size() + 1; }

size_t XmlCost(std::string_view line) { return XmlEscaped(std::string(line)).size() + 1; }

}  // namespace

size_t MessageBudget(const Invocation& invocation) {
  size_t budget = invocation.message_limit;
  if (budget == 0) {
    switch (invocation.protocol) {
      case Protocol::kTestlib: budget = 30000; break;
      case Protocol::kKattis: budget = 48000; break;
      case Protocol::kEjudge: budget = 60000; break;
      case Protocol::kCms: budget = 48000; break;
    }
  }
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
      delivery.standard_error = message;
      if (!invocation.result_file.empty()) {
        delivery.file_path = invocation.result_file;
        delivery.file_content =
            invocation.appes
                ? std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<result outcome=\"") +
                      TestlibOutcome(verdict) + "\">" + XmlEscaped(message) + "</result>\n"
                : message;
      }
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
