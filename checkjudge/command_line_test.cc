/*
 * Feeds argument lists to ParseCommandLine and checks the parsed invocation, or that there is
 * none. The parser takes the argument list and returns a result without running a checker or
 * touching the named files, so the paths are invented words and the cases need no set-up, share no
 * state and run in any order. Most tests loop over a table whose rows differ in one judge or one
 * rule. Accepted rows are compared field by field; refused ones must leave the invocation empty.
 */
#include "checkjudge/command_line.h"

#include <gtest/gtest.h>

namespace checkjudge {
namespace {

TEST(CommandLine, ReadsEachJudgesFiles) {
  // The file names say which role each argument plays, so an expectation shows where the parser
  // moved it. An empty string means the judge passes no such file: kattis gives the contestant's
  // output on standard input, hence its empty output. The "extra" arguments of ejudge and cms must
  // be accepted without shifting the files before them.
  struct Case {
    std::vector<std::string> arguments;
    std::string input, output, feedback, result;
    bool appes;
  };
  const Case cases[] = {
      {{"testlib", "codecheck", "in", "out", "ans"}, "in", "out", "", "", false},
      {{"testlib", "codecheck", "in", "out", "ans", "res.xml", "-appes"}, "in", "out", "",
       "res.xml", true},
      {{"kattis", "codecheck", "in", "ans", "feedback/"}, "in", "", "feedback/", "", false},
      {{"ejudge", "codecheck", "in", "output.txt", "correct", "extra"}, "in", "output.txt", "",
       "", false},
      {{"cms", "codecheck", "in", "correct", "contestant", "extra"}, "in", "contestant", "", "",
       false},
  };
  for (const Case& c : cases) {
    ParseResult parsed = ParseCommandLine(c.arguments);
    // ASSERT, not EXPECT: it leaves the test at a failed parse, before the lines below dereference
    // an empty optional.
    ASSERT_TRUE(parsed.invocation) << c.arguments[0] << ": " << parsed.error;
    EXPECT_EQ(parsed.invocation->input, c.input);
    EXPECT_EQ(parsed.invocation->output, c.output);
    EXPECT_EQ(parsed.invocation->feedback_dir, c.feedback);
    EXPECT_EQ(parsed.invocation->result_file, c.result);
    EXPECT_EQ(parsed.invocation->appes, c.appes);
  }
}

TEST(CommandLine, TakesOptionsAmongTheJudgesArguments) {
  ParseResult parsed = ParseCommandLine({"kattis", "segcheck", "--raw", "in", "ans", "fb",
                                         "--test", "3", "--timeout", "2.5", "--keep",
                                         "--workdir", "/w", "--message-limit", "1000"});
  ASSERT_TRUE(parsed.invocation) << parsed.error;
  // The number is kept as the text given. The field is an optional, which compares unequal to "3"
  // when the option was never read.
  EXPECT_EQ(parsed.invocation->test, "3");
  EXPECT_TRUE(parsed.invocation->raw);
  EXPECT_TRUE(parsed.invocation->keep);
  EXPECT_DOUBLE_EQ(parsed.invocation->timeout_seconds, 2.5);
  EXPECT_EQ(parsed.invocation->workdir, "/w");
  EXPECT_EQ(parsed.invocation->feedback_dir, "fb");
  EXPECT_EQ(parsed.invocation->message_limit, 1000u);
  // Options and their values must both be gone from this list. Were the "3" after --test left in,
  // it would count as one more judge's argument.
  EXPECT_EQ(parsed.invocation->files, (std::vector<std::string>{"in", "ans", "fb"}));
}

// testlib passes a checker its test's set and group wherever it likes;
// they are no files, and their values are not either.
TEST(CommandLine, TakesTestlibsTestsetAndGroupAnywhere) {
  const std::vector<std::string> cases[] = {
      {"testlib", "codecheck", "--testset", "tests", "--group", "1", "in", "out", "ans"},
      {"testlib", "codecheck", "in", "--group", "", "out", "--testset", "pretests", "ans"},
      {"testlib", "codecheck", "in", "out", "ans", "res.xml", "-APPES", "--group", "3"},
  };
  // The second row gives --group an empty value, which is allowed; the empty word must be consumed
  // as that value and not become a file.
  for (const std::vector<std::string>& arguments : cases) {
    ParseResult parsed = ParseCommandLine(arguments);
    ASSERT_TRUE(parsed.invocation) << parsed.error;
    EXPECT_EQ(parsed.invocation->input, "in");
    EXPECT_EQ(parsed.invocation->output, "out");
    // Index 2 is the answer only if each option was dropped with its value; in the first row, four
    // words go before "in" becomes file 0.
    EXPECT_EQ(parsed.invocation->files[2], "ans");
  }
  // Dropping "--group 3" leaves five files, the fifth being "-APPES"; the upper-case spelling
  // counts too.
  EXPECT_TRUE(ParseCommandLine(cases[2]).invocation->appes);
  // As testlib: a value is needed, and a test set is never empty.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"testlib", "codecheck", "in", "out", "ans", "--group"},
           {"testlib", "codecheck", "--testset", "", "in", "out", "ans"}}) {
    EXPECT_FALSE(ParseCommandLine(arguments).invocation) << arguments[2];
  }
  // Other judges have no such options: there they are the judge's files.
  ParseResult ejudge = ParseCommandLine({"ejudge", "codecheck", "--group", "1"});
  ASSERT_TRUE(ejudge.invocation);
  // Two words are enough for ejudge, so "--group" becomes the input and "1" the output.
  EXPECT_EQ(ejudge.invocation->input, "--group");
}

TEST(CommandLine, RefusesWhatNoJudgeSends) {
  // Each row should break one rule, so that no other check hides the one meant. The long negative
  // number guards against wrapping: a strtoull-style reading would turn -18446744073709551000 into
  // 616, which lies within the limits of 256 to 1073741824. 255 is one below the smallest limit,
  // and 1000000.5 is well formed but just over the longest timeout.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {}, {"testlib"}, {"nobody", "codecheck", "a", "b", "c"},
           {"preview", "hydro", "codecheck", "in"},
           {"qduoj", "codecheck", "in"}, {"hustoj", "codecheck", "in", "ans"},
           // An empty path names no file: standard input or "." would be read.
           {"testlib", "codecheck", "in", "", "ans"}, {"testlib", "codecheck", "", "out", "ans"},
           {"testlib", "codecheck", "in", "out", ""}, {"testlib", "codecheck", "in", "out", "a", ""},
           {"cms", "codecheck", "in", "correct", ""}, {"ejudge", "codecheck", "in", ""},
           {"kattis", "codecheck", "in", "ans", ""}, {"hustoj", "codecheck", "in", "ans", ""},
           {"ejudge", "codecheck", "in", "out", "--workdir", ""},
           {"kattis", "codecheck", "in", "ans", "fb", "--team-message", "all"},
           {"testlib", "codecheck", "in", "out"}, {"cms", "codecheck", "in", "correct"},
           {"ejudge", "codecheck", "in", "out", "--timeout", "soon"},
           {"ejudge", "codecheck", "in", "out", "--timeout", "0"},
           {"ejudge", "codecheck", "in", "out", "--timeout", "-1"},
           {"ejudge", "codecheck", "in", "out", "--timeout", "1e30"},
           {"ejudge", "codecheck", "in", "out", "--timeout", "1000000.5"},
           {"ejudge", "codecheck", "in", "out", "--timeout", "inf"},
           {"ejudge", "codecheck", "in", "out", "--timeout", "nan"},
           {"ejudge", "codecheck", "in", "out", "--timeout", "-nan"},
           // One rule for both numbers: digits, and for a time a fraction.
           {"ejudge", "codecheck", "in", "out", "--timeout", " 5"},
           {"ejudge", "codecheck", "in", "out", "--timeout", "0x10"},
           {"ejudge", "codecheck", "in", "out", "--timeout", "1e3"},
           {"ejudge", "codecheck", "in", "out", "--timeout", "+5"},
           {"ejudge", "codecheck", "in", "out", "--timeout", ".5"},
           {"ejudge", "codecheck", "in", "out", "--timeout", "5."},
           {"ejudge", "codecheck", "in", "out", "--test"},
           {"ejudge", "codecheck", "in", "out", "--message-limit", "255"},
           {"ejudge", "codecheck", "in", "out", "--message-limit", "-1000"},
           {"ejudge", "codecheck", "in", "out", "--message-limit", "10k"},
           {"ejudge", "codecheck", "in", "out", "--message-limit", " -18446744073709551000"},
           {"ejudge", "codecheck", "in", "out", "--message-limit", "+1000"},
           {"ejudge", "codecheck", "in", "out", "--message-limit", " 1000"}}) {
    ParseResult parsed = ParseCommandLine(arguments);
    EXPECT_FALSE(parsed.invocation);
    // A request such as --help also comes back without an invocation; the error text is what marks
    // a refusal.
    EXPECT_FALSE(parsed.error.empty());
  }
  // The longest timeout and a fraction of a second are taken.
  for (const char* seconds : {"1000000", "1000000.0", "0.5", "0.001"}) {
    // The upper bound is inclusive, so 1000000 passes while 1000000.5 above does not.
    ParseResult parsed = ParseCommandLine({"ejudge", "codecheck", "in", "out", "--timeout",
                                           seconds});
    EXPECT_TRUE(parsed.invocation) << seconds << ": " << parsed.error;
  }
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
  EXPECT_TRUE(ParseCommandLine({"--version"}).version);
  EXPECT_TRUE(ParseCommandLine({"--judges"}).judges);
}

// Each judge's own order of files, and preview's one order for all.
TEST(CommandLine, ReadsEveryJudgesOrderOfFiles) {
  // A preview row for hustoj goes in as input, output, answer, is reordered to input, answer,
  // output, and is then read back by hustoj's own rule. For kattis the output has no place among
  // the judge's arguments, so the parser sets it separately. The last row has no answer, which
  // only preview permits for testlib.
  struct Case {
    std::vector<std::string> arguments;
    std::string input, output, answer;
  } cases[] = {
      {{"hydro", "codecheck", "in", "out", "ans"}, "in", "out", "ans"},
      {{"hustoj", "codecheck", "in", "ans", "out"}, "in", "out", "ans"},
      {{"qduoj", "codecheck", "in", "out"}, "in", "out", ""},
      {{"sio2", "codecheck", "in", "out", "hint"}, "in", "out", "hint"},
      {{"domjudge", "codecheck", "in", "ans", "feedback/"}, "in", "", "ans"},
      {{"cms", "codecheck", "in", "ans", "out"}, "in", "out", "ans"},
      {{"preview", "hustoj", "codecheck", "in", "out", "ans"}, "in", "out", "ans"},
      {{"preview", "kattis", "codecheck", "in", "out", "ans"}, "in", "out", "ans"},
      {{"preview", "qduoj", "codecheck", "in", "out"}, "in", "out", ""},
      {{"preview", "testlib", "codecheck", "--json", "in", "out"}, "in", "out", ""},
  };
  for (const Case& c : cases) {
    ParseResult parsed = ParseCommandLine(c.arguments);
    ASSERT_TRUE(parsed.invocation) << c.arguments[0] << ": " << parsed.error;
    EXPECT_EQ(parsed.invocation->input, c.input) << c.arguments[0];
    EXPECT_EQ(parsed.invocation->output, c.output) << c.arguments[0];
    EXPECT_EQ(parsed.invocation->answer, c.answer) << c.arguments[0];
    EXPECT_EQ(parsed.preview, c.arguments[0] == "preview");
  }
  // Index 9 is the row with --json; adding or moving rows before it means changing this number.
  EXPECT_TRUE(ParseCommandLine(cases[9].arguments).json);
  ParseResult pcms2 = ParseCommandLine({"preview", "pcms2", "codecheck", "in", "out", "ans"});
  ASSERT_TRUE(pcms2.invocation);
  // The command line holds no -appes: for pcms2, preview adds a result file name and that flag
  // itself.
  EXPECT_TRUE(pcms2.invocation->appes);
}

// Among a judge's arguments --help and --version are no requests: their
// exit code 0 would read as "accepted".
TEST(CommandLine, TakesHelpAndVersionOnlyAlone) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"ejudge", "codecheck", "in", "/nonexistent", "--version"},
           {"testlib", "codecheck", "in", "out", "ans", "--help"},
           {"--version", "x"}}) {
    ParseResult parsed = ParseCommandLine(arguments);
    // Only the flags are checked, because the rows end differently: "--version" becomes ejudge's
    // answer file, "--help" testlib's result file, and in the last row "--version" is looked up as
    // a judge's name.
    EXPECT_FALSE(parsed.help || parsed.version) << arguments.back();
  }
}

}  // namespace
}  // namespace checkjudge
