/*
 * Gives tests whole-file reads and writes, checks on names and text, and directories that last for
 * a scope. TempDir creates a directory and deletes it when destroyed. InTempDir holds a TempDir
 * and also switches the current directory, which belongs to the whole process.
 */
#include "testsupport/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace testsupport {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  // An empty or unopened file inserts nothing, leaving an empty string.
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

bool Exists(const std::string& path) {
  std::error_code error;
  auto status = std::filesystem::symlink_status(path, error);
  return !error && status.type() != std::filesystem::file_type::not_found;
}

TempDir::TempDir() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "checkers.";
    // The terminating zero is kept out of the choice: 37 - 1 = 36 characters, indexes 0 to 35.
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    std::error_code error;
    // A name already taken gives false too, so the loop tries another.
    if (std::filesystem::create_directory(path, error)) {
      // Only its owner may enter it, as with mkdtemp.
      std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, error);
      path_ = path.string();
      return;
    }
  }
  throw std::runtime_error("no temporary directory could be made");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Directories made unreadable by a test must be removable again.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               ignored);
  std::filesystem::remove_all(path_, ignored);
}

bool IsValidUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xE2 >> 4 is 14, so three bytes; a stray 0x80 or a four-byte
    // lead 0xF0 gives 0 and is refused.
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  // After an error the iterator equals the end, so the loop is skipped.
  for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

InTempDir::InTempDir() {
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_.path());
}

// dir_ is destroyed after this body, so the directory is no longer current when it is removed.
InTempDir::~InTempDir() { std::filesystem::current_path(previous_); }

}  // namespace testsupport
