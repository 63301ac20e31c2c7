// Writes testlib's result file for an arbitrary message, verdict and
// --message-limit, and checks it against a plain model: expat reads it as
// well-formed XML, it is one line within the limit, its outcome is the
// verdict's, and its text is a prefix of the message as testlib would
// show it (line ends and control characters as ".").
//
// Input: one byte for the verdict, two for the limit, then the message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "checkjudge/protocol.h"
#include "fuzz/property.h"
#include "testsupport/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace checkjudge;
  if (size < 3) return 0;
  static constexpr Verdict kVerdicts[] = {Verdict::kAccepted, Verdict::kWrongAnswer,
                                          Verdict::kPresentationError, Verdict::kJudgeError};
  static constexpr const char* kOutcomes[] = {"accepted", "wrong-answer", "presentation-error",
                                              "fail"};
  int verdict = data[0] % 4;
  Invocation invocation;
  invocation.protocol = Protocol::kTestlib;
  invocation.result_file = "result.xml";
  invocation.appes = true;
  invocation.message_limit = 256 + (data[1] | data[2] << 8);
  std::string message(reinterpret_cast<const char*>(data + 3), size - 3);
  std::string file = Deliver(invocation, kVerdicts[verdict], message).files.at(0).content;

  fuzz::Check(file.size() <= invocation.message_limit, "the file keeps within the limit");
  fuzz::Check(file.find('\n') == file.size() - 1, "the file is one line");
  testsupport::XmlResult parsed;
  fuzz::Check(testsupport::ParsesAsXml(file, &parsed), "the file is well-formed XML");
  fuzz::Check(parsed.root == "result", "the root is <result>");
  fuzz::Check(parsed.outcome == kOutcomes[verdict], "the outcome is the verdict's");
  // Where the message is plain ASCII, the text is a prefix of it as
  // testlib shows it.
  bool ascii = true;
  for (unsigned char c : message) ascii = ascii && c < 0x80;
  if (ascii) {
    std::string shown = message;
    if (!shown.empty() && shown.back() == '\n') shown.pop_back();
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) < 0x20) c = '.';
    }
    fuzz::Check(shown.compare(0, parsed.text.size(), parsed.text) == 0,
                "the text is the message's beginning");
  }
  return 0;
}
