// UTF-8 and windows-1251 for checkjudge's texts: one decoder, one encoder
// and one table, for the messages checkjudge writes and for the judges'
// ways of reading them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace checkjudge {

/// The length of the valid UTF-8 character at `at` of `text` (no overlong
/// form, no surrogate, nothing past U+10FFFF), or 0 when none begins there;
/// `maximal` then gets the length of its maximal subpart (the lead byte and
/// the continuation bytes that still fit), the bytes that one U+FFFD
/// replaces in WHATWG's and Python's decoders.
size_t Utf8SequenceAt(std::string_view text, size_t at, size_t* maximal);

/// The code point of the valid character of `length` bytes at `at`.
uint32_t Utf8CodePoint(std::string_view text, size_t at, size_t length);

/// Whether `text` is valid UTF-8 throughout.
bool IsUtf8(std::string_view text);

/// Appends the UTF-8 form of `code`.
void AppendUtf8(std::string& out, uint32_t code);

/// The code point of a windows-1251 byte; U+FFFD for 0x98, which has none.
uint32_t Windows1251Character(unsigned char byte);

/// The windows-1251 byte of a code point from U+0080 up, or 0 when
/// windows-1251 has none.
unsigned char Windows1251Byte(uint32_t code);

/// Writes `byte` as the escape "\xNN" (upper-case hexadecimal digits)
/// into `out`, which has room for its four bytes; gives the end.
char* ByteEscape(unsigned char byte, char* out);

}  // namespace checkjudge
