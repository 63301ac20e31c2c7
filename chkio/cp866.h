// Report texts in code page 866, converted from the UTF-8 source text when
// the program is compiled, so the source shows the words and the program
// writes their code page 866 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace chkio {

/// A text of at most N - 1 bytes in code page 866.
template <size_t N>
struct Cp866Text {
  char bytes[N] = {};
  size_t size = 0;

  /// Converts ASCII and the Cyrillic letters of a u8"" literal (char8_t
  /// in C++20, char in C++17); any other character stops the compilation
  /// of a constexpr text.
  template <typename Char>
  constexpr explicit Cp866Text(const Char (&utf8)[N]) {
    for (size_t i = 0; i + 1 < N;) {
      unsigned c = static_cast<unsigned char>(utf8[i]);
      if (c < 0x80) {
        bytes[size++] = static_cast<char>(c);
        i += 1;
        continue;
      }
      if ((c & 0xE0) != 0xC0 || i + 2 >= N) throw "unsupported character";
      unsigned code = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
      unsigned byte = 0;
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

/// The code page 866 form of a UTF-8 literal; written as a constexpr
/// variable, so the conversion happens when the program is compiled.
template <typename Char, size_t N>
constexpr Cp866Text<N> Cp866(const Char (&utf8)[N]) {
  return Cp866Text<N>(utf8);
}

/// The characters of code page 866 from byte 128 on, as Unicode code points.
inline constexpr uint16_t kCp866UpperHalf[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

/// The Unicode code point of a code page 866 byte.
constexpr uint16_t Cp866Character(unsigned char byte) {
  return byte < 0x80 ? byte : kCp866UpperHalf[byte - 0x80];
}

}  // namespace chkio
