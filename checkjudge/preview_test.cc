/*
 * Feeds hand-built checker runs to PreviewJudge and compares the view it returns with the expected
 * one, for the testlib-style judges, PCMS2 and PC^2. Ran builds a run from an exit code and its
 * streams, and WithFile adds a result or feedback file to it. Rows go through ExpectCases where
 * the contestant's text matters, while the PC^2 test has its own loop because it checks the jury's
 * text. The last test hands a JudgeView straight to JudgeViewJson, so it depends on no judge.
 */
#include "checkjudge/preview.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "checkjudge/judges.h"

// The judges whose own code reads the run are checked against that code in
// tests/judge_views_test.cc; here are the judges of testlib's convention
// (whose invoking code is not public, so testlib's own rules are the
// model), PC^2, and the JSON form.

namespace checkjudge {
namespace {

TEST(PreviewTest, KnowsEveryJudgeNameOfCheckjudge) {
  size_t count = 0;
  // The names come from the judge table itself, so a judge added there but not to the preview
  // fails here.
  const JudgeRow* rows = AllJudges(&count);
  // An empty table would let the loop below pass without checking anything.
  ASSERT_GT(count, 0u);
  for (size_t i = 0; i < count; ++i) EXPECT_TRUE(KnownJudge(rows[i].name)) << rows[i].name;
  EXPECT_FALSE(KnownJudge("codeforces"));
  EXPECT_FALSE(KnownJudge(""));
}

// Standard error comes before standard output, the reverse of CheckerRun's field order; both are
// strings, so swapped arguments would still compile.
CheckerRun Ran(int exit_code, std::string standard_error, std::string standard_output = "") {
  CheckerRun run;
  run.exit_code = exit_code;
  run.standard_error = std::move(standard_error);
  run.standard_output = std::move(standard_output);
  return run;
}

// Rows fill this by position, so the field order matters. A score of std::nullopt means the judge
// derives none, which is different from a score of 0.
struct Case {
  const char* judge;
  CheckerRun run;
  const char* verdict;
  std::optional<double> score;
  std::string contestant;
};

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The expectations below are shared by every row, so the trace is what tells which row failed.
    SCOPED_TRACE(std::string(c.judge) + " " + std::to_string(c.run.exit_code) + " " +
                 c.run.standard_error);
    const JudgeView view = PreviewJudge(c.judge, c.run);
    EXPECT_EQ(view.verdict, c.verdict);
    // Optionals compare exactly: std::nullopt does not equal 0, and the doubles get no tolerance.
    // The rows use 0, 0.25, 0.5 and 100, which a double holds exactly.
    EXPECT_EQ(view.score, c.score);
    EXPECT_EQ(view.contestant, c.contestant);
  }
}

TEST(PreviewTest, TestlibsConventionReadsTheExitCodeAndShowsStandardError) {
  // 13 + 40000 = 40013 bytes with no line end, so the expected text is the input unchanged; the
  // shorter rows end in a line end that the view drops.
  const std::string long_message = "wrong answer " + std::string(40000, 'x');
  ExpectCases({
      {"testlib", Ran(0, "ok 3 numbers\n"), "accepted", 100, "ok 3 numbers"},
      {"testlib", Ran(1, "wrong answer line 2\n"), "wrong-answer", 0, "wrong answer line 2"},
      {"testlib", Ran(2, "wrong output format eof\n"), "presentation-error", 0,
       "wrong output format eof"},
      {"testlib", Ran(3, "FAIL no answer\n"), "fail", std::nullopt, "FAIL no answer"},
      {"testlib", Ran(7, "points 0.5 half\n"), "points", 0.5, "points 0.5 half"},
      {"testlib", Ran(-11, ""), "fail", std::nullopt, ""},
      // testlib caps its own message; the convention keeps what it writes.
      {"testlib", Ran(1, long_message), "wrong-answer", 0, long_message},
      {"polygon", Ran(1, "wrong answer x\n"), "WRONG_ANSWER", 0, "wrong answer x"},
      {"polygon", Ran(3, "FAIL y\n"), "FAILED", std::nullopt, "FAIL y"},
      // Contester's exit codes are testlib's CONTESTER ones; 0 is not among them.
      {"contester", Ran(0xAC, "ok fine\n"), "Accepted", 100, "ok fine"},
      {"contester", Ran(0xAB, "wrong answer x\n"), "Wrong Answer", 0, "wrong answer x"},
      {"contester", Ran(0xAA, "wrong output format y\n"), "Presentation Error", 0,
       "wrong output format y"},
      {"contester", Ran(0, "ok fine\n"), "Check Failed", std::nullopt, "ok fine"},
  });
}

// Takes the run by value and returns it, so calls can be nested to add several files; a repeated
// name replaces the earlier content.
CheckerRun WithFile(CheckerRun run, std::string name, std::string content) {
  run.files[std::move(name)] = std::move(content);
  return run;
}

TEST(PreviewTest, Pcms2ReadsTheAppesResultFile) {
  // The declared encoding drives the row with raw bytes: 0xD2 is U+0422 in windows-1251, expected
  // back as the UTF-8 bytes D0 A2.
  const char* head = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";
  // Present in nearly all rows but expected in none: the text comes from the result file, and a
  // file that is not XML gives an empty text, not this one. Only the row without a file shows
  // standard error.
  const std::string see = "\nSee file to check exit message\n";
  ExpectCases({
      {"pcms2",
       WithFile(Ran(1, see), "result.xml",
                std::string(head) +
                    "<result outcome = \"wrong-answer\">line 2 &amp; 3 &lt;4&gt;</result>\n"),
       "Wrong Answer", 0, "line 2 & 3 <4>"},
      {"pcms2",
       WithFile(Ran(0, see), "result.xml",
                std::string(head) + "<result outcome = \"accepted\">ok</result>\n"),
       "Accepted", 100, "ok"},
      {"pcms2",
       WithFile(Ran(2, see), "result.xml",
                std::string(head) + "<result outcome = \"presentation-error\">eof</result>\n"),
       "Presentation Error", 0, "eof"},
      {"pcms2",
       WithFile(Ran(7, see), "result.xml",
                std::string(head) +
                    "<result outcome = \"relative-scoring\" points = \"0.25\">q</result>\n"),
       "Points", 0.25, "q"},
      {"pcms2",
       WithFile(Ran(3, see), "result.xml",
                std::string(head) + "<result outcome = \"fail\">no</result>\n"),
       "Check Failed", std::nullopt, "no"},
      // The text in the encoding the declaration names.
      {"pcms2",
       WithFile(Ran(1, see), "result.xml",
                std::string(head) +
                    "<result outcome = \"wrong-answer\">\xD2\xE5\xF1\xF2 \xB9</result>\n"),
       "Wrong Answer", 0, "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82 \xE2\x84\x96"},
      // No result file, or one that is not the XML: the checker failed.
      {"pcms2", Ran(-6, "crashed\n"), "Check Failed", std::nullopt, "crashed"},
      {"pcms2", WithFile(Ran(1, see), "result.xml", "wrong answer x"), "Check Failed", std::nullopt,
       ""},
  });
}

TEST(PreviewTest, Pc2SaysYesOnlyForAcceptedAndShowsTheTeamNoText) {
  const std::string xml = "<?xml version=\"1.0\"?><result outcome = \"accepted\">fine</result>";
  struct {
    CheckerRun run;
    const char* verdict;
    const char* jury;
  } cases[] = {
      // The CLICS interface: 42/43, judgement.txt if there, judgementdetails.txt for the judges.
      {Ran(42, ""), "Yes", ""},
      {WithFile(Ran(43, ""), "judgementdetails.txt", "line 2 differs\n"), "No - Wrong Answer",
       "line 2 differs\n"},
      {WithFile(Ran(42, ""), "judgement.txt", "Accepted\n"), "Yes", ""},
      {WithFile(Ran(43, ""), "judgement.txt", "Presentation Error"), "No - Presentation Error", ""},
      {Ran(1, "FAIL\n"), "Validator Error", ""},
      {Ran(-11, ""), "Validator Error", ""},
      // The PC^2 interface: the result file's outcome, whatever the exit code.
      {WithFile(Ran(0, ""), "result.xml", xml), "Yes", "fine"},
      {WithFile(Ran(0, ""), "result.xml", "not xml"), "Validator Error", ""},
  };
  for (const auto& c : cases) {
    const JudgeView view = PreviewJudge("pc2", c.run);
    // Exit codes 42, 43 and 0 each occur in two rows, so the code alone does not identify a
    // failing row.
    EXPECT_EQ(view.verdict, c.verdict) << c.run.exit_code;
    EXPECT_EQ(view.jury, c.jury) << c.run.exit_code;
    // No text and no score hold for every row, even "Yes", so they are checked here and not stored
    // in the table.
    EXPECT_EQ(view.contestant, "");
    EXPECT_EQ(view.score, std::nullopt);
  }
}

TEST(PreviewTest, JsonHasTheFourKeysAndIsValidUtf8) {
  JudgeView view{"Wrong Answer", 12.5, "line \"2\"\n\ttab \\ \x01", "bad \xFF byte \xD0\x96"};
  EXPECT_EQ(JudgeViewJson(view),
            "{\"verdict\":\"Wrong Answer\",\"score\":12.5,\"contestant\":\"line \\\"2\\\"\\n\\ttab "
            "\\\\ \\u0001\","
            "\"jury\":\"bad \xEF\xBF\xBD byte \xD0\x96\"}");
  view.score.reset();
  // The comma in the searched text pins the end of the value, so in the checks below 100.0 would
  // not pass for 100.
  EXPECT_NE(JudgeViewJson(view).find("\"score\":null,"), std::string::npos);
  view.score = 100;
  EXPECT_NE(JudgeViewJson(view).find("\"score\":100,"), std::string::npos);
  view.score = 1.0 / 3;
  EXPECT_NE(JudgeViewJson(view).find("\"score\":0.3333333333333333,"), std::string::npos);
  // Small scores must stay in plain decimal notation; 1e-05 would fail here.
  view.score = 0.00001;
  EXPECT_NE(JudgeViewJson(view).find("\"score\":0.00001,"), std::string::npos);
}

}  // namespace
}  // namespace checkjudge
