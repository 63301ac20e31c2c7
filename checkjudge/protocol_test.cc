#include "checkjudge/protocol.h"

#include <gtest/gtest.h>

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
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<result outcome=\"wrong-answer\">wrong answer: a &lt; b\n</result>\n");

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

}  // namespace
}  // namespace checkjudge
