// A length-prefixed text of at most 10 characters: the decimal text of an
// answer number, and one record of the work file.
#pragma once

#include <cstdint>
#include <string_view>

namespace codecheck {

/// One length byte, then 10 character bytes. An assignment sets the length
/// and the characters of the new text and leaves the bytes after them as
/// they were; a longer text keeps its first 10 characters.
struct DigitString {
  uint8_t length = 0;
  char text[10] = {};

  void Assign(std::string_view value) {
    size_t size = value.size() < sizeof text ? value.size() : sizeof text;
    for (size_t i = 0; i < size; ++i) text[i] = value[i];
    length = static_cast<uint8_t>(size);
  }

  /// The text, without the bytes after it.
  std::string_view view() const {
    return {text, length <= sizeof text ? length : sizeof text};
  }
};
static_assert(sizeof(DigitString) == 11, "a work-file record is 11 bytes");

/// The byte value of the first character minus that of "0", modulo 256:
/// the digit's value for a digit.
inline uint8_t FirstDigit(std::string_view text) {
  return static_cast<uint8_t>(static_cast<unsigned char>(text[0]) - '0');
}

/// The text without its first `count` characters.
inline std::string_view DropPrefix(std::string_view text, uint8_t count) {
  return count >= text.size() ? std::string_view() : text.substr(count);
}

}  // namespace codecheck
