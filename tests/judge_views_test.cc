// PreviewJudge against the judges themselves: each row of tests/judges/JUDGE.tsv
// is a checker run and what that judge's own code derived from it (the
// file's head names the code), and the model must derive the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "checkjudge/preview.h"
#include "testsupport/child.h"
#include "testsupport/files.h"

namespace checkjudge {
namespace {

// The rows' escapes: \\ \t \n \r and \xNN.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape, so it is kept as it stands.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 't')
      out += '\t';
    else if (c == 'n')
      out += '\n';
    else if (c == 'r')
      out += '\r';
    else if (c == 'x' && i + 2 < text.size()) {
      // Both hex digits are sure to be there: \x7c gives '|', while a cut-off \x4 at the end of
      // the text falls to the last branch and gives "x4".
      out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      // Steps over the two digits; the loop's own ++i then leaves the last of them.
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Cuts at each separator and keeps empty fields, also at the end: "a\t\tb" gives three fields and
// an empty line gives one. Rows need this, since a run with no output leaves its field empty.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == separator)
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

struct Row {
  std::string name;
  CheckerRun run;
  JudgeView expected;
};

// A file that cannot be opened fails the test here and gives no rows. The file is read as binary
// so that no platform changes its line ends.
std::vector<Row> ReadRows(const std::string& judge) {
  std::ifstream file(std::string(SOURCE_DIR) + "/tests/judges/" + judge + ".tsv", std::ios::binary);
  EXPECT_TRUE(file) << judge;
  std::vector<Row> rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = Split(line, '\t');
    EXPECT_EQ(f.size(), 9u) << line.substr(0, 80);
    // The expectation above only records the failure; the row must still be skipped, because the
    // code below reads up to f[8].
    if (f.size() != 9) continue;
    Row row;
    row.name = f[0];
    // A negative number stands for the signal that ended the checker, as RunAs records it.
    row.run.exit_code = std::atoi(f[1].c_str());
    row.run.standard_output = Unescape(f[2]);
    row.run.standard_error = Unescape(f[3]);
    // Split gives one empty item for an empty field, which would add a file with an empty name.
    if (!f[4].empty()) {
      // The field is cut at '|' before anything is unescaped, so a '|' inside a file's content
      // must be written \x7c. Only the first '=' ends the name; the content may hold more.
      for (const std::string& item : Split(f[4], '|')) {
        const size_t equals = item.find('=');
        row.run.files[item.substr(0, equals)] = Unescape(item.substr(equals + 1));
      }
    }
    row.expected.verdict = Unescape(f[5]);
    // An empty field leaves the score unset, which is not the same as a score of 0.
    if (!f[6].empty()) row.expected.score = std::strtod(f[6].c_str(), nullptr);
    row.expected.contestant = Unescape(f[7]);
    row.expected.jury = Unescape(f[8]);
    rows.push_back(std::move(row));
  }
  return rows;
}

class JudgeViewsTest : public testing::TestWithParam<const char*> {};

TEST_P(JudgeViewsTest, PreviewGivesWhatTheJudgesOwnCodeGives) {
  const std::string judge = GetParam();
  ASSERT_TRUE(KnownJudge(judge));
  const std::vector<Row> rows = ReadRows(judge);
  // Without this, a missing or nearly empty file would let the loop below pass with little or
  // nothing compared.
  EXPECT_GE(rows.size(), 10u);
  for (const Row& row : rows) {
    SCOPED_TRACE(judge + " " + row.name);
    const JudgeView view = PreviewJudge(judge, row.run);
    EXPECT_EQ(view.verdict, row.expected.verdict);
    // Whether there is a score is compared first, so that a score on one side only fails instead
    // of being passed over below.
    EXPECT_EQ(view.score.has_value(), row.expected.score.has_value());
    if (view.score && row.expected.score) {
      EXPECT_NEAR(*view.score, *row.expected.score, 1e-9);
    }
    EXPECT_EQ(view.contestant, row.expected.contestant);
    EXPECT_EQ(view.jury, row.expected.jury);
  }
}

// The judges whose own reading code made rows.
#define JUDGES_WITH_ROWS                                                                     \
  "hydro", "libreoj", "uoj", "dmoj", "qduoj", "hustoj", "sio2", "kattis", "domjudge", "pc2", \
      "ejudge", "cms"

// The real-runs test loops over the same macro, so a judge added there needs rows for the names in
// Answers() too.
INSTANTIATE_TEST_SUITE_P(Judges, JudgeViewsTest, testing::Values(JUDGES_WITH_ROWS));

// The rows' escapes, the other way.
std::string Escape(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    // A plain char may be signed; without the cast, byte 0xC3 would reach the format as a negative
    // int and print as ffffffc3.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '|' || u < 0x20 || u >= 0x7F) {
      // Room for the backslash, the x, two digits and the closing zero.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// The answers checkjudge is run on under every judge name: each checker's
// correct and wrong answer, codecheck's dense wrong answer (an error line a
// number), a malformed output and a malformed input.
struct Answer {
  const char* name;
  const char* checker;
  std::string input, output;
};

// The names are keys: the real-runs test looks each one up among the rows, and the test of
// testlib's convention picks the expected verdict by the name's ending.
std::vector<Answer> Answers() {
  std::string dense;
  for (int i = 1000; i < 3000; ++i) dense += std::to_string(i) + "\n";
  const std::string code_good = "0\n19\n28\n37\n46\n55\n64\n73\n82\n91\n";
  const std::string seg_input = "2\n1 3\n6 9\n";
  return {
      {"real_codecheck_correct", "codecheck", "10\n", code_good},
      {"real_codecheck_wrong", "codecheck", "10\n", "0\n1\n28\n37\n46\n55\n64\n73\n82\n91\n"},
      {"real_codecheck_dense", "codecheck", "2000\n", dense},
      {"real_codecheck_malformed_output", "codecheck", "10\n", "1x\n"},
      {"real_codecheck_malformed_input", "codecheck", "ten\n", code_good},
      {"real_segcheck_correct", "segcheck", seg_input, "2\n6 9\n1 3\n"},
      {"real_segcheck_wrong", "segcheck", seg_input, "2\n1 3\n2 9\n"},
      {"real_segcheck_malformed_output", "segcheck", seg_input, "2\n1 3\n6 x\n"},
      {"real_segcheck_malformed_input", "segcheck", "2\n1 3\n6 x\n", "2\n6 9\n1 3\n"},
  };
}

bool KattisFamily(const std::string& judge) {
  return judge == "kattis" || judge == "domjudge" || judge == "pc2";
}

// checkjudge run as `judge` calls its checker, and what the run left.
CheckerRun RunAs(const std::string& judge, const Answer& answer) {
  // The work directory is apart from the judge's files, so what the checker makes under TMPDIR
  // does not mix with them. What the run left is copied into strings before the function returns.
  testsupport::TempDir files, tmp;
  const std::string input = files / "input", output = files / "output", jury = files / "answer";
  const std::string feedback = files / "feedback";
  // Made for every judge, though only the Kattis family is told of it, because it is listed after
  // every run.
  std::filesystem::create_directory(feedback);
  testsupport::WriteFile(input, answer.input);
  testsupport::WriteFile(output, answer.output);
  testsupport::WriteFile(jury, "the jury's answer\n");
  std::vector<std::string> arguments = {judge, answer.checker};
  if (std::string(answer.checker) == "segcheck") arguments.insert(arguments.end(), {"--test", "1"});
  testsupport::ChildOptions child;
  child.directory = files.path();
  // A name without '=' is unset in the child, so a test number in the tester's own environment
  // does not reach checkjudge.
  child.environment = {"TMPDIR=" + tmp.path(), "EJUDGE_TEST_NUM"};
  if (judge == "pcms2") {
    arguments.insert(arguments.end(), {input, output, jury, files / "result.xml", "-appes"});
  } else if (KattisFamily(judge)) {
    // These judges pass the contestant's output on standard input, and name the jury's answer and
    // the feedback directory as arguments.
    arguments.insert(arguments.end(), {input, jury, feedback + "/"});
    child.input_file = output;
  } else if (judge == "qduoj") {
    // The jury's answer is not passed here at all.
    arguments.insert(arguments.end(), {input, output});
  } else if (judge == "cms" || judge == "hustoj") {
    // The jury's answer comes before the output, the reverse of the default order below.
    arguments.insert(arguments.end(), {input, jury, output});
  } else {
    arguments.insert(arguments.end(), {input, output, jury});
  }
  const testsupport::ChildResult result =
      testsupport::RunCheckjudge(CHECKJUDGE_PATH, arguments, child);
  CheckerRun run;
  // One number carries both ends: an exit with code 1 gives 1, a kill by signal 9 gives -9.
  run.exit_code = result.signal != 0 ? -result.signal : result.exit_code;
  run.standard_output = result.output;
  run.standard_error = result.error_output;
  for (const std::string& name : testsupport::ListDirectory(feedback))
    run.files[name] = testsupport::ReadFile(feedback + "/" + name);
  if (testsupport::Exists(files / "result.xml"))
    run.files["result.xml"] = testsupport::ReadFile(files / "result.xml");
  return run;
}

// checkjudge's real runs under each judge name, read by PreviewJudge, give
// the verdict that judge's own code gave the same run. With
// JUDGE_VIEWS_RUNS=DIR the runs are also written there, one JUDGE.runs.tsv
// a judge, for the judges' code to derive the rows from.
TEST(JudgeViewsRealRunsTest, PreviewOfCheckjudgesRunGivesTheRowsVerdict) {
  SKIP_WITHOUT_CHILDREN();
  const char* dump = std::getenv("JUDGE_VIEWS_RUNS");
  for (const char* judge : {JUDGES_WITH_ROWS}) {
    std::map<std::string, std::string> verdicts;
    for (const Row& row : ReadRows(judge)) verdicts[row.name] = row.expected.verdict;
    std::string runs;
    for (const Answer& answer : Answers()) {
      SCOPED_TRACE(std::string(judge) + " " + answer.name);
      const CheckerRun run = RunAs(judge, answer);
      std::string files;
      for (const auto& [name, content] : run.files)
        files += (files.empty() ? "" : "|") + name + "=" + Escape(content);
      // These are the first five of a row's nine fields, in the order ReadRows takes them; the
      // verdict, score and two messages are left to add.
      runs += std::string(answer.name) + "\t" + std::to_string(run.exit_code) + "\t" +
              Escape(run.standard_output) + "\t" + Escape(run.standard_error) + "\t" + files + "\n";
      // While dumping, the rows for these runs may not exist yet, so nothing is compared.
      if (dump) continue;
      // Must come before the lookup below, where operator[] would quietly add an empty verdict for
      // an unknown name.
      ASSERT_TRUE(verdicts.count(answer.name)) << "no row";
      EXPECT_EQ(PreviewJudge(judge, run).verdict, verdicts[answer.name]);
    }
    if (dump) testsupport::WriteFile(std::string(dump) + "/" + judge + ".runs.tsv", runs);
  }
}

// The judges of testlib's convention, whose invoking code is not public:
// checkjudge's runs read by their model give each answer its verdict.
TEST(JudgeViewsRealRunsTest, TheTestlibConventionsReadEachAnswersVerdict) {
  SKIP_WITHOUT_CHILDREN();
  const struct {
    const char* judge;
    const char* accepted;
    const char* wrong;
    const char* presentation;
    const char* fail;
  } judges[] = {
      {"testlib", "accepted", "wrong-answer", "presentation-error", "fail"},
      {"polygon", "OK", "WRONG_ANSWER", "PRESENTATION_ERROR", "FAILED"},
      {"contester", "Accepted", "Wrong Answer", "Presentation Error", "Check Failed"},
      {"pcms2", "Accepted", "Wrong Answer", "Presentation Error", "Check Failed"},
  };
  for (const auto& judge : judges) {
    for (const Answer& answer : Answers()) {
      SCOPED_TRACE(std::string(judge.judge) + " " + answer.name);
      const std::string name = answer.name;
      // The length is checked first because the subtraction is unsigned and would wrap for a name
      // shorter than the ending.
      const auto ends = [&](const char* end) {
        return name.size() >= std::strlen(end) &&
               name.compare(name.size() - std::strlen(end), std::string::npos, end) == 0;
      };
      // Whatever has none of the three endings counts as wrong, which takes in both the _wrong
      // names and real_codecheck_dense.
      const char* expected = ends("_correct")            ? judge.accepted
                             : ends("_malformed_output") ? judge.presentation
                             : ends("_malformed_input")  ? judge.fail
                                                         : judge.wrong;
      const JudgeView view = PreviewJudge(judge.judge, RunAs(judge.judge, answer));
      EXPECT_EQ(view.verdict, expected);
      // The contestant must be shown some text for every answer, the accepted ones included.
      EXPECT_FALSE(view.contestant.empty());
      EXPECT_TRUE(testsupport::IsValidUtf8(view.contestant)) << view.contestant;
    }
  }
}

}  // namespace
}  // namespace checkjudge
