// PreviewJudge against the judges themselves: each row of tests/judges/JUDGE.tsv
// is a checker run and what that judge's own code derived from it (the
// file's head names the code), and the model must derive the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "checkjudge/preview.h"

namespace checkjudge {
namespace {

// The rows' escapes: \\ \t \n \r and \xNN.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 't') out += '\t';
    else if (c == 'n') out += '\n';
    else if (c == 'r') out += '\r';
    else if (c == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, separator)) fields.push_back(field);
  if (!line.empty() && line.back() == separator) fields.emplace_back();
  return fields;
}

struct Row {
  std::string name;
  CheckerRun run;
  JudgeView expected;
};

std::vector<Row> ReadRows(const std::string& judge) {
  std::ifstream file(std::string(SOURCE_DIR) + "/tests/judges/" + judge + ".tsv", std::ios::binary);
  EXPECT_TRUE(file) << judge;
  std::vector<Row> rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = Split(line, '\t');
    EXPECT_EQ(f.size(), 9u) << line.substr(0, 80);
    if (f.size() != 9) continue;
    Row row;
    row.name = f[0];
    row.run.exit_code = std::atoi(f[1].c_str());
    row.run.standard_output = Unescape(f[2]);
    row.run.standard_error = Unescape(f[3]);
    if (!f[4].empty()) {
      for (const std::string& item : Split(f[4], '|')) {
        const size_t equals = item.find('=');
        row.run.files[item.substr(0, equals)] = Unescape(item.substr(equals + 1));
      }
    }
    row.expected.verdict = f[5];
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
  EXPECT_GE(rows.size(), 10u);
  for (const Row& row : rows) {
    SCOPED_TRACE(judge + " " + row.name);
    const JudgeView view = PreviewJudge(judge, row.run);
    EXPECT_EQ(view.verdict, row.expected.verdict);
    EXPECT_EQ(view.score.has_value(), row.expected.score.has_value());
    if (view.score && row.expected.score) {
      EXPECT_NEAR(*view.score, *row.expected.score, 1e-9);
    }
    EXPECT_EQ(view.contestant, row.expected.contestant);
    EXPECT_EQ(view.jury, row.expected.jury);
  }
}

INSTANTIATE_TEST_SUITE_P(Judges, JudgeViewsTest,
                         testing::Values("hydro", "libreoj", "uoj", "dmoj", "qduoj", "hustoj", "sio2", "kattis",
                                         "domjudge", "ejudge", "cms"));

}  // namespace
}  // namespace checkjudge
