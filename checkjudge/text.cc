// The report in UTF-8, judge-side texts made printable, lines cut to fit.
#include "checkjudge/text.h"

#include "checkjudge/utf8.h"
#include "chkio/cp866.h"

namespace checkjudge {

std::string Cp866ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 7) continue;  // the bell of a failed verdict
    if (c == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      AppendUtf8(out, chkio::Cp866Character(c));
    }
  }
  return out;
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto escape = [&](unsigned char c) {
    char piece[4];
    out.append(piece, ByteEscape(c, piece));
  };
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t') || c == 0x7F) {
        escape(c);
      } else if (c == '\\') {
        out += "\\\\";  // so that a "\\x" of the text reads as no escape
      } else {
        out.push_back(static_cast<char>(c));
      }
      ++i;
      continue;
    }
    size_t maximal = 0;
    size_t length = Utf8SequenceAt(text, i, &maximal);
    if (length == 0) {
      escape(c);
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

namespace {

// The bytes of the character or escape that begins at `at` of a printable
// line: a line is cut only between two of them.
size_t PieceSize(std::string_view line, size_t at) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  if (line[at] == '\\' && at + 3 < line.size() && line[at + 1] == 'x' && hex(line[at + 2]) &&
      hex(line[at + 3])) {
    return 4;
  }
  if (line[at] == '\\' && at + 1 < line.size() && line[at + 1] == '\\') return 2;
  size_t size = 1;
  while (at + size < line.size() && (static_cast<unsigned char>(line[at + size]) & 0xC0) == 0x80) {
    ++size;
  }
  return size;
}

}  // namespace

std::string FitLine(std::string_view line, size_t limit) {
  if (line.size() <= limit) return std::string(line);
  size_t room = limit > kCutMark.size() ? limit - kCutMark.size() : 0;
  size_t end = 0;
  for (size_t size; end < line.size() && end + (size = PieceSize(line, end)) <= room;) end += size;
  std::string cut(line.substr(0, end));
  cut += kCutMark;
  return cut;
}

std::string ReportLine(std::string_view cp866, size_t limit) {
  return FitLine(Printable(Cp866ToUtf8(cp866)), limit);
}

}  // namespace checkjudge
