/*
 * Builds the expected answer and error lines, and the pattern for a runtime error.
 */
#include "testsupport/report_text.h"

namespace testsupport {

std::string Lines(const std::vector<long>& numbers) {
  std::string text;
  for (long number : numbers) text += std::to_string(number) + "\r\n";
  return text;
}

std::string ErrorLine(const std::string& record) { return " --- ERROR --- " + record + " \r\n"; }

std::string ErrorLine(const std::string& earlier, const std::string& later) {
  return " --- ERROR --- " + earlier + " " + later + " \r\n";
}

// Compiled once, at the first call, and shared afterwards. "Runtime error 101 at 0000:0000." with
// its CR LF gives "101" as group 1.
const std::regex& RuntimeErrorMessage() {
  static const std::regex message("Runtime error (\\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n$");
  return message;
}

}  // namespace testsupport
