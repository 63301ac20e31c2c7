// The segcheck program: the command line's messages, then the check.
#include "segcheck/segcheck.h"

#include "chkio/cp866.h"
#include "chkio/failure.h"
#include "chkio/report_writer.h"
#include "segcheck/check_segments.h"
#include "segcheck/command_line.h"
#include "segcheck/sites.h"

namespace segcheck {
namespace {

constexpr auto kGiveTestNumber = chkio::Cp866(u8"Задайте номер теста!");
constexpr auto kParameterError = chkio::Cp866(u8"Ошибка в параметре!");

// Writes the one line of a command-line message and ends the run, both
// checked at `site`, so each message has its own location.
[[noreturn]] void EndWithMessage(std::string_view message, Site site) {
  chkio::WriteText(message);
  chkio::EndLine();
  chkio::IoCheck(At(site));
  chkio::EndProgram(0, At(site));
}

}  // namespace

void RunSegcheck(int argc, const char* const* argv) {
  chkio::StartProgram();
  std::vector<std::string_view> arguments = SplitArguments(argc, argv);
  if (arguments.size() != 1) EndWithMessage(kGiveTestNumber, Site::kNoTestNumber);
  std::optional<int16_t> test_number = ConvertTestArgument(arguments[0]);
  if (!test_number || *test_number <= 0 || *test_number >= 5) {
    EndWithMessage(kParameterError, Site::kBadTestNumber);
  }
  CheckSegments(*test_number);
  chkio::EndProgram(0, At(Site::kEnd));
}

}  // namespace segcheck
