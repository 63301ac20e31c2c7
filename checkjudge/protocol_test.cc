#include "checkjudge/protocol.h"

#include <gtest/gtest.h>

#if CHECKERS_HAVE_EXPAT
#include "testsupport/xml.h"
#endif

namespace checkjudge {
namespace {

Invocation Call(Protocol protocol) {
  Invocation invocation;
  invocation.protocol = protocol;
  return invocation;
}

TEST(Deliver, GivesEachJudgeItsExitCode) {
  struct Case {
    Protocol protocol;
    int accepted, wrong, presentation, judge_error;
  };
  const Case cases[] = {
      {Protocol::kTestlib, 0, 1, 2, 3},
      {Protocol::kKattis, 42, 43, 43, 1},
      {Protocol::kEjudge, 0, 5, 4, 6},
      {Protocol::kCms, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Invocation invocation = Call(c.protocol);
    EXPECT_EQ(Deliver(invocation, Verdict::kAccepted, "m\n").exit_code, c.accepted);
    EXPECT_EQ(Deliver(invocation, Verdict::kWrongAnswer, "m\n").exit_code, c.wrong);
    EXPECT_EQ(Deliver(invocation, Verdict::kPresentationError, "m\n").exit_code,
              c.presentation);
    EXPECT_EQ(Deliver(invocation, Verdict::kJudgeError, "m\n").exit_code, c.judge_error);
  }
}

TEST(Deliver, PutsTheMessageWhereEachJudgeReadsIt) {
  Invocation testlib = Call(Protocol::kTestlib);
  testlib.result_file = "result.xml";
  testlib.appes = true;
  Delivery xml = Deliver(testlib, Verdict::kWrongAnswer, "wrong answer: a < b\n");
  EXPECT_EQ(xml.standard_error, "wrong answer: a < b\n");
  EXPECT_EQ(xml.file_path, "result.xml");
  EXPECT_EQ(xml.file_content,
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
            "<result outcome = \"wrong-answer\">wrong answer: a &lt; b</result>\n");

  Invocation kattis = Call(Protocol::kKattis);
  for (const char* directory : {"feedback", "feedback/"}) {
    kattis.feedback_dir = directory;
    Delivery delivery = Deliver(kattis, Verdict::kAccepted, "accepted: x\n");
    EXPECT_EQ(delivery.file_path, "feedback/judgemessage.txt");
    EXPECT_EQ(delivery.file_content, "accepted: x\n");
  }

  Delivery cms = Deliver(Call(Protocol::kCms), Verdict::kWrongAnswer, "wrong answer: x\nline\n");
  EXPECT_EQ(cms.standard_output, "0.0\n");
  EXPECT_EQ(cms.standard_error,
            "translate:wrong\nADMIN_MESSAGE: wrong answer: x\nADMIN_MESSAGE: line\n");
  EXPECT_EQ(Deliver(Call(Protocol::kCms), Verdict::kAccepted, "a\n").standard_output, "1.0\n");
}

// testlib's own layout: one line, the text in windows-1251, escaped as
// testlib's xmlSafeWrite escapes it, and what windows-1251 lacks as \xNN.
TEST(Deliver, WritesTestlibsResultFileAsTestlibDoes) {
  Invocation testlib = Call(Protocol::kTestlib);
  testlib.result_file = "result.xml";
  testlib.appes = true;
  const std::string kHead = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = ";
  struct Case {
    Verdict verdict;
    std::string message, text;
  } cases[] = {
      {Verdict::kAccepted, "accepted: x\n", "\"accepted\">accepted: x"},
      {Verdict::kPresentationError, "p\n", "\"presentation-error\">p"},
      {Verdict::kJudgeError, "j\n", "\"fail\">j"},
      // Entities; line ends and tabs as "."; Cyrillic converted.
      {Verdict::kWrongAnswer, "a<b>&\"c\"\n\t\xD0\xA7\xD0\xB8\xD1\x81\xD0\xBB\xD0\xBE \xD1\x91\xE2\x84\x96\n",
       "\"wrong-answer\">a&lt;b&gt;&amp;&quot;c&quot;..\xD7\xE8\xF1\xEB\xEE \xB8\xB9"},
      // Not in windows-1251: a box line, U+FFFE and U+FFFF (no XML
      // characters), a stray byte, a C1 control.
      {Verdict::kWrongAnswer, "\xE2\x95\x90 \xEF\xBF\xBE\xEF\xBF\xBF \xFF \xC2\x85\n",
       "\"wrong-answer\">\\xE2\\x95\\x90 \\xEF\\xBF\\xBE\\xEF\\xBF\\xBF \\xFF \\xC2\\x85"},
  };
  for (const Case& c : cases) {
    std::string file = Deliver(testlib, c.verdict, c.message).file_content;
    EXPECT_EQ(file, kHead + c.text + "</result>\n") << c.message;
#if CHECKERS_HAVE_EXPAT
    testsupport::XmlResult parsed;
    ASSERT_TRUE(testsupport::ParsesAsXml(file, &parsed)) << file;
    EXPECT_EQ(parsed.root, "result");
    EXPECT_EQ(parsed.outcome, c.text.substr(1, c.text.find('"', 1) - 1));
#endif
  }
#if CHECKERS_HAVE_EXPAT
  // Read back, the Cyrillic is what it was.
  testsupport::XmlResult parsed;
  ASSERT_TRUE(testsupport::ParsesAsXml(
      Deliver(testlib, Verdict::kWrongAnswer, "\xD0\xA7 \xE2\x84\x96\n").file_content, &parsed));
  EXPECT_EQ(parsed.text, "\xD0\xA7 \xE2\x84\x96");
#endif
}

// --message-limit counts the result file as written, escapes included,
// and a cut never splits one.
TEST(Deliver, KeepsTheResultFileWithinTheMessageLimit) {
  Invocation testlib = Call(Protocol::kTestlib);
  testlib.result_file = "result.xml";
  testlib.appes = true;
  testlib.message_limit = 256;
  std::string message = "judge error: the task input cannot be read (" + std::string(100, '&') +
                        ")\n";
  std::string file = Deliver(testlib, Verdict::kJudgeError, message).file_content;
  EXPECT_LE(file.size(), 256u);
  ASSERT_GE(file.size(), 10u);
  EXPECT_EQ(file.substr(file.size() - 10), "</result>\n");
  // After the path's "(" only whole "&amp;" remain.
  std::string cut = file.substr(file.find('(') + 1, file.size() - 10 - file.find('(') - 1);
  EXPECT_EQ(cut.size() % 5, 0u) << cut;
  for (size_t at = 0; at + 5 <= cut.size(); at += 5) EXPECT_EQ(cut.substr(at, 5), "&amp;");
  EXPECT_GE(file.size(), 250u);  // and the room is used
  // The builder's costs keep a message within the budget on standard error
  // and in the file alike: a Cyrillic line costs its UTF-8 bytes, one of
  // entities its escapes.
  LineCost cost = MessageCost(testlib);
  EXPECT_EQ(cost("\xD0\xA7\xD0\xB8"), 5u);
  EXPECT_EQ(cost("&<"), 10u);
  EXPECT_EQ(cost("\xEF\xBF\xBF"), 13u);
  EXPECT_EQ(MessageBudget(testlib), 128u);
}

}  // namespace
}  // namespace checkjudge
