// HACKING.md names only what is there: every file or folder it quotes
// exists in the tree, every name of code it quotes and every build setting
// it names (CHECKERS_...) is in a file outside the documents, and every
// file of its codecheck layer table is a file of codecheck/.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "testsupport/files.h"

namespace {

namespace fs = std::filesystem;

// The files of the tree, relative to its top, build directories and git's
// own left out.
std::vector<std::string> TreeFiles() {
  std::vector<std::string> files;
  const fs::path top(SOURCE_DIR);
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name.rfind("build", 0) == 0 || name == ".git")) {
      it.disable_recursion_pending();
      continue;
    }
    files.push_back(fs::relative(it->path(), top).generic_string());
  }
  return files;
}

bool Matches(const std::string& pattern, const std::string& path) {
  // `*` stands for any characters but "/".
  std::string expression;
  for (char c : pattern) {
    if (c == '*') {
      expression += "[^/]*";
    } else if (std::string("\\^$.|?+()[]{}").find(c) != std::string::npos) {
      expression += std::string("\\") + c;
    } else {
      expression += c;
    }
  }
  return std::regex_match(path, std::regex(expression));
}

TEST(Hacking, NamesOnlyFilesAndSettingsThatExist) {
  const std::string text = testsupport::ReadFile(std::string(SOURCE_DIR) + "/HACKING.md");
  const std::vector<std::string> files = TreeFiles();
  auto exists = [&](const std::string& quoted) {
    std::string name = quoted;
    if (!name.empty() && name.back() == '/') name.pop_back();
    for (const std::string& file : files) {
      const std::string base = file.substr(file.rfind('/') + 1);
      if (Matches(name, file) || (name.find('/') == std::string::npos && Matches(name, base))) {
        return true;
      }
    }
    return false;
  };
  // A quoted path: a word with a folder in it or a file's extension; a
  // command's first word. Paths in build directories are made by builds,
  // the files of a run by the checkers, and a path with a part in capitals
  // or the pattern of a file pair is a pattern.
  const std::set<std::string> not_in_tree = {
      "input.txt", "output.txt", "res.txt", "output2.txt", "name.h", "name.cc", "name_test.cc"};
  const std::regex pattern("(^|.*/)[A-Z]+(/.*|$)");
  const std::regex quoted("`([^`]+)`");
  const std::regex path("^[A-Za-z0-9_.*-]*(/[A-Za-z0-9_.*-]*)+$|^[A-Za-z0-9_*-]+\\.(cc|h|md|txt)$");
  std::set<std::string> checked;
  for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) {
    std::string word = (*it)[1].str();
    word = word.substr(0, word.find(' '));
    if (!std::regex_match(word, path) || word.rfind("build", 0) == 0 ||
        word.find("..") != std::string::npos || not_in_tree.count(word) != 0 ||
        std::regex_match(word, pattern) || !checked.insert(word).second) {
      continue;
    }
    EXPECT_TRUE(exists(word)) << "HACKING.md names " << word << ", which is not in the tree";
  }
  // The settings it names are read by a script, a build file or a source.
  std::string sources;
  for (const std::string& file : files) {
    if (file.size() < 3 || file.compare(file.size() - 3, 3, ".md") != 0) {
      if (fs::is_regular_file(fs::path(SOURCE_DIR) / file) &&
          fs::file_size(fs::path(SOURCE_DIR) / file) < 1000000) {
        sources += testsupport::ReadFile(std::string(SOURCE_DIR) + "/" + file);
      }
    }
  }
  // The code it quotes by name (a word of two capitalised parts or more,
  // such as ResetRun) is in the sources.
  const std::regex name("\\b[A-Z][a-z0-9]+[A-Z][A-Za-z0-9]*\\b");
  for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) {
    const std::string span = (*it)[1].str();
    for (std::sregex_iterator word(span.begin(), span.end(), name); word != end; ++word) {
      EXPECT_NE(sources.find((*word)[0].str()), std::string::npos)
          << "HACKING.md quotes " << (*word)[0] << ", which no source names";
    }
  }
  const std::regex setting("CHECKERS_[A-Z_]+");
  for (std::sregex_iterator it(text.begin(), text.end(), setting), end; it != end; ++it) {
    EXPECT_NE(sources.find((*it)[0].str()), std::string::npos)
        << "HACKING.md names the setting " << (*it)[0] << ", which nothing reads";
  }
  // The codecheck layer table: each quoted name is a file of codecheck/,
  // with or without its extension.
  const size_t from = text.find("### codecheck/");
  ASSERT_NE(from, std::string::npos);
  const size_t to = text.find("\n\n", text.find("| layer |", from));
  const std::string table = text.substr(from, to - from);
  const std::regex row("\\n\\| \\d+ \\| ([^|]*) \\|");
  int rows = 0;
  for (std::sregex_iterator it(table.begin(), table.end(), row), end; it != end; ++it, ++rows) {
    const std::string names = (*it)[1].str();
    for (std::sregex_iterator name(names.begin(), names.end(), quoted); name != end; ++name) {
      const fs::path file = fs::path(SOURCE_DIR) / "codecheck" / (*name)[1].str();
      EXPECT_TRUE(fs::exists(file) || fs::exists(file.string() + ".cc") ||
                  fs::exists(file.string() + ".h"))
          << "the layer table names " << (*name)[1] << ", which codecheck/ does not hold";
    }
  }
  EXPECT_GT(rows, 0) << "no layer table under ### codecheck/";
}

}  // namespace
