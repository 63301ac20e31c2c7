// A length-prefixed text of at most 10 characters: the decimal text of an
// answer number, and one record of the work file.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace codecheck {

/// Bytes of one record in the work file.
inline constexpr int64_t kRecordSize = 11;

/// One length byte, then 10 character bytes: a record as the work file
/// holds it. An assignment sets the length and the characters of the new
/// text and leaves the bytes after them as they were; a longer text keeps
/// its first 10 characters.
struct DigitString {
  uint8_t length = 0;
  char text[10] = {};

  void Assign(std::string_view value) {
    size_t size = value.size() < sizeof text ? value.size() : sizeof text;
    for (size_t i = 0; i < size; ++i) text[i] = value[i];
    length = static_cast<uint8_t>(size);
  }

  /// The text, without the bytes after it.
  std::string_view view() const { return {text, length <= sizeof text ? length : sizeof text}; }

  /// The text's bytes as the words they are stored in: the first eight as a
  /// little-endian word in `*first`, the ninth and tenth in `*rest`.
  void Words(uint64_t* first, uint16_t* rest) const {
    std::memcpy(first, text, 8);
    std::memcpy(rest, text + 8, 2);
  }

  /// Sets the length and all ten text bytes from those words.
  void SetWords(uint8_t new_length, uint64_t first, uint16_t rest) {
    length = new_length;
    std::memcpy(text, &first, 8);
    std::memcpy(text + 8, &rest, 2);
  }
};
static_assert(sizeof(DigitString) == kRecordSize, "a work-file record is 11 bytes");

/// Lays a record out at `out` as the work file holds it: the length byte,
/// then the text's words (DigitString::Words). The one place that writes a
/// record's bytes; the stores are the pieces the record's text is made in,
/// so that each load of a later copy takes its bytes from one store.
inline void PutRecord(char* out, uint8_t length, uint64_t first, uint16_t rest) {
  out[0] = static_cast<char>(length);
  std::memcpy(out + 1, &first, 8);
  std::memcpy(out + 9, &rest, 2);
}

inline void PutRecord(char* out, const DigitString& record) {
  uint64_t first;
  uint16_t rest;
  record.Words(&first, &rest);
  PutRecord(out, record.length, first, rest);
}

}  // namespace codecheck
