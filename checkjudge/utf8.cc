// One reading and writing of UTF-8 and windows-1251 for checkjudge.
#include "checkjudge/utf8.h"

namespace checkjudge {
namespace {

// windows-1251's upper half from 0x80 to 0xBF (0xC0 up is U+0410 up);
// 0x98 has no character.
constexpr uint16_t kWindows1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

}  // namespace

// `at` must lie inside `text`, since the lead byte is read unchecked. `*maximal` is written only
// when the result is 0.
size_t Utf8SequenceAt(std::string_view text, size_t at, size_t* maximal) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  if (lead < 0x80) return 1;
  size_t need = 0;
  // These bounds hold for the next continuation byte. Some leads narrow them for the second byte
  // only.
  unsigned low = 0x80, high = 0xBF;
  // C0 and C1 fall through to the refusal below: they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    // E0 with a second byte below A0 would be overlong (under U+0800), and ED above 9F a
    // surrogate: ED A0 80 would be U+D800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    // Likewise F0 below 90 is overlong, and F4 above 8F passes U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    *maximal = 1;
    return 0;
  }
  size_t i = 1;
  for (; i <= need; ++i) {
    if (at + i >= text.size()) break;
    const unsigned c = byte(at + i);
    if (c < low || c > high) break;
    low = 0x80;
    high = 0xBF;
  }
  // Here `i` counts the lead and the bytes accepted after it: E2 82 41 stops at i = 2, so the
  // maximal subpart is 2 bytes.
  if (i > need) return need + 1;
  *maximal = i;
  return 0;
}

uint32_t Utf8CodePoint(std::string_view text, size_t at, size_t length) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  if (length == 1) return byte(0);
  // The shift leaves the lead's payload bits: 1F, 0F or 07 for lengths 2, 3 and 4. D0 A2 gives 10
  // hex, then (10 << 6) | 22 = U+0422.
  uint32_t code = byte(0) & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (byte(i) & 0x3F);
  return code;
}

bool IsUtf8(std::string_view text) {
  for (size_t i = 0, maximal = 0; i < text.size();) {
    const size_t length = Utf8SequenceAt(text, i, &maximal);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// `code` isn't checked: a surrogate would come out as three bytes that Utf8SequenceAt refuses.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

uint32_t Windows1251Character(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
  return kWindows1251High[byte - 0x80];
}

// ASCII also gives 0, so a caller handles codes below 0x80 itself.
unsigned char Windows1251Byte(uint32_t code) {
  if (code >= 0x410 && code <= 0x44F) return static_cast<unsigned char>(code - 0x410 + 0xC0);
  for (int i = 0; i < 64; ++i) {
    // U+FFFD only fills the table's gap; without this test it would map to 0x98.
    if (code != 0xFFFD && kWindows1251High[i] == code) return static_cast<unsigned char>(0x80 + i);
  }
  return 0;
}

// No terminating NUL is written, so the returned end is what bounds the text.
char* ByteEscape(unsigned char byte, char* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  *out++ = '\\';
  *out++ = 'x';
  *out++ = kHex[byte >> 4];
  *out++ = kHex[byte & 15];
  return out;
}

}  // namespace checkjudge
