// segcheck's command line: the arguments split at blanks, and the test
// number's forms.
#include "segcheck/command_line.h"

#include "chkio/number_text.h"

namespace segcheck {

std::vector<std::string_view> SplitArguments(int argc, const char* const* argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) {
    std::string_view text(argv[i]);
    size_t start = 0;
    while (start < text.size()) {
      // Without the cast, a byte of 128 or more would be negative where char is signed, and count
      // as a blank.
      while (start < text.size() && static_cast<unsigned char>(text[start]) <= 32) {
        ++start;
      }
      size_t end = start;
      while (end < text.size() && static_cast<unsigned char>(text[end]) > 32) {
        ++end;
      }
      // Trailing blanks leave start equal to end, so no empty argument is added. The views point
      // into argv's own text.
      if (end > start) arguments.push_back(text.substr(start, end - start));
      start = end;
    }
  }
  return arguments;
}

std::optional<int16_t> ConvertTestArgument(std::string_view argument) {
  int32_t value = 0;
  if (!chkio::ConvertNumber(argument, &value)) return std::nullopt;
  // 65537 becomes 1, which RunSegcheck accepts as a test; 32768 becomes -32768, which it refuses.
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

}  // namespace segcheck
