// Report texts in code page 866, converted from the UTF-8 source text when
// the program is compiled, so the source shows the words and the program
// writes their code page 866 bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace chkio {

/// A text of at most N - 1 bytes in code page 866.
template <size_t N>
struct Cp866Text {
  char bytes[N] = {};
  size_t size = 0;

  /// Converts ASCII and the Cyrillic letters; any other character stops the
  /// compilation.
  consteval explicit Cp866Text(const char8_t (&utf8)[N]) {
    for (size_t i = 0; i + 1 < N;) {
      unsigned c = utf8[i];
      if (c < 0x80) {
        bytes[size++] = static_cast<char>(c);
        i += 1;
        continue;
      }
      if ((c & 0xE0) != 0xC0 || i + 2 >= N) throw "unsupported character";
      unsigned code = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
      unsigned byte;
      if (code >= 0x410 && code <= 0x43F) {
        byte = code - 0x410 + 0x80;  // А..п
      } else if (code >= 0x440 && code <= 0x44F) {
        byte = code - 0x440 + 0xE0;  // р..я
      } else if (code == 0x401) {
        byte = 0xF0;  // Ё
      } else if (code == 0x451) {
        byte = 0xF1;  // ё
      } else {
        throw "unsupported character";
      }
      bytes[size++] = static_cast<char>(byte);
      i += 2;
    }
  }

  constexpr std::string_view view() const { return {bytes, size}; }
  constexpr operator std::string_view() const { return view(); }
};

/// The code page 866 form of a UTF-8 literal.
template <size_t N>
consteval Cp866Text<N> Cp866(const char8_t (&utf8)[N]) {
  return Cp866Text<N>(utf8);
}

}  // namespace chkio
