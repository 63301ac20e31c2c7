/*
 * Checks what a judge would receive from a checkjudge run, without starting a process or writing a
 * file. A test builds an Invocation in memory, passes it with a verdict and a finished message to
 * Deliver, and compares the exit code, the two output strings and the list of files in the
 * returned Delivery. Further tests pin the cost and budget functions that a message is built
 * against, and the judge listing against the table behind it. Expected bytes are spelled out as
 * escapes, so an encoding change shows as a failure. Where Expat is available, the XML result is
 * also parsed back.
 */
#include "checkjudge/protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#if CHECKERS_HAVE_EXPAT
#include "testsupport/xml.h"
#endif

namespace checkjudge {
namespace {

// Takes the protocol from the judge's own row and leaves the other fields at their defaults, for a
// test to set afterwards. The row is dereferenced at once, so `name` must be one that FindJudge
// knows.
Invocation Call(const char* name) {
  Invocation invocation;
  invocation.judge = FindJudge(name);
  invocation.protocol = invocation.judge->protocol;
  return invocation;
}

// The file of `delivery` whose name ends with `name`, or null.
const DeliveredFile* FileNamed(const Delivery& delivery, const std::string& name) {
  for (const DeliveredFile& file : delivery.files) {
    // The size test comes first: for a path shorter than `name` the unsigned subtraction would
    // wrap round.
    if (file.path.size() >= name.size() &&
        file.path.compare(file.path.size() - name.size(), name.size(), name) == 0) {
      return &file;
    }
  }
  return nullptr;
}

TEST(Deliver, GivesEachJudgeItsExitCode) {
  struct Case {
    const char* judge;
    // Codes may coincide: kattis has 43 for both wrong and presentation, while sio2 and cms exit
    // with 0 for all but a judge error, so there the verdict has to be read from the output.
    int accepted, wrong, presentation, judge_error;
  };
  const Case cases[] = {
      {"testlib", 0, 1, 2, 3},    {"polygon", 0, 1, 2, 3},       {"pcms2", 0, 1, 2, 3},
      {"contester", 172, 171, 170, 163}, {"hydro", 0, 1, 2, 3},   {"libreoj", 0, 1, 2, 3},
      {"uoj", 0, 1, 2, 3},        {"dmoj", 0, 1, 2, 3},          {"qduoj", 0, 1, 1, 2},
      {"hustoj", 0, 1, 2, 3},     {"sio2", 0, 0, 0, 2},          {"kattis", 42, 43, 43, 1},
      {"domjudge", 42, 43, 43, 1}, {"pc2", 42, 43, 43, 1},       {"ejudge", 0, 5, 4, 6},
      {"cms", 0, 0, 0, 1},
  };
  size_t count = 0;
  AllJudges(&count);
  // Ties the table above to AllJudges: a judge added there without a row here fails the test.
  EXPECT_EQ(count, std::size(cases));
  for (const Case& c : cases) {
    Invocation invocation = Call(c.judge);
    EXPECT_EQ(Deliver(invocation, Verdict::kAccepted, "m\n").exit_code, c.accepted) << c.judge;
    EXPECT_EQ(Deliver(invocation, Verdict::kWrongAnswer, "m\n").exit_code, c.wrong) << c.judge;
    EXPECT_EQ(Deliver(invocation, Verdict::kPresentationError, "m\n").exit_code,
              c.presentation)
        << c.judge;
    EXPECT_EQ(Deliver(invocation, Verdict::kJudgeError, "m\n").exit_code, c.judge_error)
        << c.judge;
    // Only the name is known at this point, yet the code must be the one Deliver gives the same
    // judge for a judge error.
    EXPECT_EQ(DeliverUsageError(c.judge, "judge error: x\n").exit_code, c.judge_error);
  }
  // A name that is no judge's still gets a failing code.
  EXPECT_EQ(DeliverUsageError("nobody", "judge error: x\n").exit_code, 1);
}

// testlib's quit writes its word for the verdict, then the message.
TEST(Deliver, SpeaksTestlibsOwnWordsUnderItsFamily) {
  struct Case {
    Verdict verdict;
    // Only the verdict's words up to the first colon are exchanged: "accepted: x: y" becomes "ok
    // x: y", with the second colon and the later lines kept.
    std::string message, error;
  } cases[] = {
      {Verdict::kAccepted, "accepted: x: y\nline\n", "ok x: y\nline\n"},
      {Verdict::kWrongAnswer, "wrong answer: x\n", "wrong answer x\n"},
      {Verdict::kPresentationError, "presentation error: x\n", "wrong output format x\n"},
      {Verdict::kJudgeError, "judge error: x\n", "FAIL x\n"},
  };
  for (const char* judge : {"testlib", "polygon", "contester", "libreoj", "dmoj"}) {
    for (const Case& c : cases) {
      EXPECT_EQ(Deliver(Call(judge), c.verdict, c.message).standard_error, c.error) << judge;
    }
  }
  EXPECT_EQ(DeliverUsageError("testlib", "judge error: x\n").standard_error, "FAIL x\n");
  // With a result file, testlib tells standard error to look there.
  Invocation testlib = Call("testlib");
  testlib.result_file = "result.txt";
  Delivery file = Deliver(testlib, Verdict::kWrongAnswer, "wrong answer: x\n");
  EXPECT_EQ(file.standard_error, "\nSee file to check exit message\n");
  // Asserted, not expected, because the next line dereferences the pointer.
  ASSERT_NE(FileNamed(file, "result.txt"), nullptr);
  EXPECT_EQ(FileNamed(file, "result.txt")->content, "wrong answer x\n");
  // Judges whose own sign of a failed checker is an empty standard error.
  for (const char* judge : {"hydro", "uoj"}) {
    // For these two only the channel changes at a judge error: the text moves whole to standard
    // output. An accepted verdict stays on standard error, as the last check of the loop shows.
    Delivery failed = Deliver(Call(judge), Verdict::kJudgeError, "judge error: x\n");
    EXPECT_EQ(failed.standard_error, "") << judge;
    EXPECT_EQ(failed.standard_output, "FAIL x\n") << judge;
    EXPECT_EQ(Deliver(Call(judge), Verdict::kAccepted, "accepted: x\n").standard_error, "ok x\n");
  }
}

TEST(Deliver, PutsTheMessageWhereEachJudgeReadsIt) {
  Invocation testlib = Call("testlib");
  testlib.result_file = "result.xml";
  // Selects the XML form. The text then keeps the verdict's full words, where the plain result
  // file of the test above has testlib's.
  testlib.appes = true;
  Delivery xml = Deliver(testlib, Verdict::kWrongAnswer, "wrong answer: a < b\n");
  ASSERT_EQ(xml.files.size(), 1u);
  EXPECT_EQ(xml.files[0].path, "result.xml");
  EXPECT_EQ(xml.files[0].content,
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>"
            "<result outcome = \"wrong-answer\">wrong answer: a &lt; b</result>\n");

  for (const char* judge : {"kattis", "domjudge", "pc2"}) {
    Invocation kattis = Call(judge);
    // Both spellings must join to the same path: a doubled slash, "feedback//judgemessage.txt",
    // would not end with the name looked for below.
    for (const char* directory : {"feedback", "feedback/"}) {
      kattis.feedback_dir = directory;
      Delivery delivery = Deliver(kattis, Verdict::kAccepted, "accepted: x\nreport\n");
      ASSERT_NE(FileNamed(delivery, "feedback/judgemessage.txt"), nullptr);
      EXPECT_EQ(FileNamed(delivery, "judgemessage.txt")->content, "accepted: x\nreport\n");
      ASSERT_NE(FileNamed(delivery, "feedback/teammessage.txt"), nullptr);
      // With team_message left alone, the team sees the headline only, while the judge's file
      // above holds the report too.
      EXPECT_EQ(FileNamed(delivery, "teammessage.txt")->content, "accepted: x\n");
    }
    // Compares two truth values: the file must be there for pc2 and absent for the other two.
    EXPECT_EQ(FileNamed(Deliver(kattis, Verdict::kAccepted, "a\n"), "judgementdetails.txt") !=
                  nullptr,
              std::string(judge) == "pc2");
    kattis.team_message = TeamMessage::kReport;
    EXPECT_EQ(FileNamed(Deliver(kattis, Verdict::kAccepted, "a: x\nr\n"), "teammessage.txt")
                  ->content,
              "a: x\nr\n");
    kattis.team_message = TeamMessage::kNone;
    EXPECT_EQ(FileNamed(Deliver(kattis, Verdict::kAccepted, "a\n"), "teammessage.txt"), nullptr);
  }

  Delivery cms = Deliver(Call("cms"), Verdict::kWrongAnswer, "wrong answer: x\nline\n");
  // The score is all that standard output carries; the words go to standard error, where each
  // message line needs its own prefix.
  EXPECT_EQ(cms.standard_output, "0.0\n");
  EXPECT_EQ(cms.standard_error,
            "translate:wrong\nADMIN_MESSAGE: wrong answer: x\nADMIN_MESSAGE: line\n");
  EXPECT_EQ(Deliver(Call("cms"), Verdict::kAccepted, "a\n").standard_output, "1.0\n");

  // SIO2: OK or not, the headline, the percentage.
  EXPECT_EQ(Deliver(Call("sio2"), Verdict::kAccepted, "accepted: x\nr\n").standard_output,
            "OK\naccepted: x\n100\n");
  EXPECT_EQ(Deliver(Call("sio2"), Verdict::kPresentationError, "p: x\nr\n").standard_output,
            "WRONG\np: x\n0\n");
  // With no "OK" or "WRONG" to report, a judge error leaves standard output empty.
  EXPECT_EQ(Deliver(Call("sio2"), Verdict::kJudgeError, "j: x\n").standard_output, "");

  // DMOJ: the headline's words after the verdict, within its feedback column.
  Delivery dmoj = Deliver(Call("dmoj"), Verdict::kAccepted,
                          "accepted: no two numbers differ in one digit: "
                          "\xD0\xA1\xD0\xBE\xD0\xB2\xD0\xBF\xD0\xB0\xD0\xB4\xD0\xB5"
                          "\xD0\xBD\xD0\xB8\xD0\xB9 \xD0\xBD\xD0\xB5 \xD0\xBE\xD0\xB1\n");
  // The full text after the verdict has 52 characters; the 49 expected here (61 bytes) lack the
  // last word and the space before it, so the cut falls between words and not inside one.
  EXPECT_EQ(dmoj.standard_output, "no two numbers differ in one digit: \xD0\xA1\xD0\xBE"
                                  "\xD0\xB2\xD0\xBF\xD0\xB0\xD0\xB4\xD0\xB5\xD0\xBD"
                                  "\xD0\xB8\xD0\xB9 \xD0\xBD\xD0\xB5");
  EXPECT_EQ(Deliver(Call("dmoj"), Verdict::kWrongAnswer, "wrong answer: short\n").standard_output,
            "short");

  for (const char* judge : {"hustoj", "qduoj", "ejudge"}) {
    EXPECT_EQ(Deliver(Call(judge), Verdict::kWrongAnswer, "wrong answer: x\n").standard_error,
              "wrong answer: x\n");
  }
}

// A judge that counts characters gets a budget and a cost in characters.
TEST(Deliver, CountsWhatEachJudgeCounts) {
  // Two letters and the line end make 3; in bytes it would be 5.
  EXPECT_EQ(MessageCost(Call("uoj"))("\xD0\xA7\xD0\xB8"), 3u);
  // Counted in UTF-16 units: two for the emoji, one for "x", one for the line end. Code points
  // would give 3.
  EXPECT_EQ(MessageCost(Call("hydro"))("\xF0\x9F\x98\x80x"), 4u);
  // Bytes here: two for the letter and one for the line end.
  EXPECT_EQ(MessageCost(Call("libreoj"))("\xD0\xA7"), 3u);
  EXPECT_EQ(MessageBudget(Call("libreoj")), 256u);
  EXPECT_EQ(HeadlineRoom(Call("uoj")), 99u);
  EXPECT_EQ(HeadlineRoom(Call("testlib")), kHeadlineLimit);
  Invocation limited = Call("uoj");
  limited.message_limit = 300;
  // The same judge without a limit counts this letter as one, for a cost of 2.
  EXPECT_EQ(MessageCost(limited)("\xD0\xA7"), 3u);  // --message-limit counts bytes
}

TEST(JudgeListing, NamesEveryJudgeOnALineOfItsOwn) {
  std::string listing = JudgeListing();
  size_t count = 0;
  const JudgeRow* rows = AllJudges(&count);
  EXPECT_EQ(static_cast<size_t>(std::count(listing.begin(), listing.end(), '\n')), count);
  for (size_t i = 0; i < count; ++i) {
    // The line break put in front lets the first row match like the others, and the space after
    // the name keeps a longer name that begins alike from passing for it.
    EXPECT_NE(("\n" + listing).find("\n" + std::string(rows[i].name) + " "), std::string::npos)
        << rows[i].name;
    // Compares addresses: the lookup must return the row of the table itself, not an equal copy.
    EXPECT_EQ(FindJudge(rows[i].name), &rows[i]);
  }
}

// testlib's own layout: one line, the text in windows-1251, escaped as
// testlib's xmlSafeWrite escapes it, and what windows-1251 lacks as \xNN.
TEST(Deliver, WritesTestlibsResultFileAsTestlibDoes) {
  Invocation testlib = Call("testlib");
  testlib.result_file = "result.xml";
  testlib.appes = true;
  const std::string kHead = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><result outcome = ";
  struct Case {
    Verdict verdict;
    // `text` runs from the quoted outcome to the closing tag, so one string checks both the
    // attribute and the body.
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
    std::string file = Deliver(testlib, c.verdict, c.message).files.at(0).content;
    // The message's last line end is dropped, while a line end or tab inside it becomes one "."
    // each, hence ".." for "\n\t".
    EXPECT_EQ(file, kHead + c.text + "</result>\n") << c.message;
#if CHECKERS_HAVE_EXPAT
    testsupport::XmlResult parsed;
    ASSERT_TRUE(testsupport::ParsesAsXml(file, &parsed)) << file;
    EXPECT_EQ(parsed.root, "result");
    // Cuts the outcome from between its quotes: in "\"accepted\">..." the second quote is at index
    // 9, so 8 characters are taken from index 1.
    EXPECT_EQ(parsed.outcome, c.text.substr(1, c.text.find('"', 1) - 1));
#endif
  }
#if CHECKERS_HAVE_EXPAT
  // Read back, the Cyrillic is what it was.
  testsupport::XmlResult parsed;
  ASSERT_TRUE(testsupport::ParsesAsXml(
      Deliver(testlib, Verdict::kWrongAnswer, "\xD0\xA7 \xE2\x84\x96\n").files.at(0).content,
      &parsed));
  EXPECT_EQ(parsed.text, "\xD0\xA7 \xE2\x84\x96");
#endif
}

// --message-limit counts the result file as written, escapes included,
// and a cut never splits one.
TEST(Deliver, KeepsTheResultFileWithinTheMessageLimit) {
  Invocation testlib = Call("testlib");
  testlib.result_file = "result.xml";
  testlib.appes = true;
  testlib.message_limit = 256;
  std::string message = "judge error: the task input cannot be read (" + std::string(100, '&') +
                        ")\n";
  std::string file = Deliver(testlib, Verdict::kJudgeError, message).files.at(0).content;
  EXPECT_LE(file.size(), 256u);
  // Guards the subtraction below; the closing tag with its line end is 10 bytes long.
  ASSERT_GE(file.size(), 10u);
  EXPECT_EQ(file.substr(file.size() - 10), "</result>\n");
  // After the path's "(" only whole "&amp;" remain.
  std::string cut = file.substr(file.find('(') + 1, file.size() - 10 - file.find('(') - 1);
  EXPECT_EQ(cut.size() % 5, 0u) << cut;
  for (size_t at = 0; at + 5 <= cut.size(); at += 5) EXPECT_EQ(cut.substr(at, 5), "&amp;");
  // The head takes 70 bytes, the message up to "(" 44 and the closing tag 10, which leaves 132 of
  // 256. That holds 26 entities of 5 bytes, for a file of 254; one entity fewer would give 249 and
  // fail.
  EXPECT_GE(file.size(), 250u);  // and the room is used
  // The builder's costs keep a message within the budget on standard error
  // and in the file alike: a Cyrillic line costs its UTF-8 bytes, one of
  // entities its escapes.
  LineCost cost = MessageCost(testlib);
  // Four UTF-8 bytes and the line end, although the file itself needs only one byte for each
  // letter.
  EXPECT_EQ(cost("\xD0\xA7\xD0\xB8"), 5u);
  // "&amp;" is 5 bytes, "&lt;" 4, and the line end 1.
  EXPECT_EQ(cost("&<"), 10u);
  // Three bytes written as \xNN take 4 each, plus the line end.
  EXPECT_EQ(cost("\xEF\xBF\xBF"), 13u);
  // Less than the 176 bytes that the 80 bytes of markup above would leave of 256.
  EXPECT_EQ(MessageBudget(testlib), 128u);
}

}  // namespace
}  // namespace checkjudge
