// The texts the tests build and look for in the checkers' files: answers
// one number a line, error lines, the runtime-error message.
#pragma once

#include <regex>
#include <string>
#include <vector>

namespace testsupport {

/// The numbers one a line, each line ended with CR LF.
std::string Lines(const std::vector<long>& numbers);

/// codecheck's error line for one record, or for two records.
std::string ErrorLine(const std::string& record);
std::string ErrorLine(const std::string& earlier, const std::string& later);

/// The runtime-error message at the end of an output; its group 1 is the
/// three-digit code.
const std::regex& RuntimeErrorMessage();

}  // namespace testsupport
