// A real XML parser (expat) for the tests and the fuzz targets that read
// testlib's result file back: whether a document is well-formed, and what
// it says.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

/// What a parsed result file holds.
struct XmlResult {
  std::string root;     // the root element's name
  std::string outcome;  // its "outcome" attribute
  std::string text;     // its character data, as UTF-8
};

/// Parses `xml` as one XML document, in the encoding its declaration names
/// (UTF-8 and windows-1251 among them); false when it is not well-formed.
bool ParsesAsXml(std::string_view xml, XmlResult* result = nullptr);

}  // namespace testsupport
