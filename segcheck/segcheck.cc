#include "segcheck/segcheck.h"

#include "chkio/cp866.h"
#include "chkio/failure.h"
#include "chkio/report_writer.h"
#include "segcheck/check_segments.h"
#include "segcheck/command_line.h"

namespace segcheck {
namespace {

constexpr auto kGiveTestNumber = chkio::Cp866(u8"Задайте номер теста!");
constexpr auto kParameterError = chkio::Cp866(u8"Ошибка в параметре!");

// Writes the one line of a command-line message and ends the run.
// Checks and ends where it is called, so each message has its own location.
[[noreturn]] void EndWithMessage(
    std::string_view message, chkio::CallSite where = chkio::CallSite::Here()) {
  chkio::WriteText(message);
  chkio::EndLine();
  chkio::IoCheck(where);
  chkio::EndProgram(0, where);
}

}  // namespace

void RunSegcheck(int argc, const char* const* argv) {
  chkio::StartProgram();
  std::vector<std::string_view> arguments = SplitArguments(argc, argv);
  if (arguments.size() != 1) EndWithMessage(kGiveTestNumber);
  std::optional<int16_t> test_number = ConvertTestArgument(arguments[0]);
  if (!test_number || *test_number <= 0 || *test_number >= 5) {
    EndWithMessage(kParameterError);
  }
  CheckSegments(*test_number);
  chkio::EndProgram(0);
}

}  // namespace segcheck
