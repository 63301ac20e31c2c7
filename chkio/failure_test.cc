/*
 * Runs the program's endings in child processes, because those calls do not return, and judges
 * them by the child's exit code and output. Where a body writes report text first, the output also
 * shows that the report came out ahead of the runtime error message. Location texts are compared
 * in the test process itself.
 */
#include "chkio/failure.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>

#include "chkio/report_writer.h"
#include "testsupport/child.h"
#include "testsupport/fault_platform.h"

namespace chkio {
namespace {

using testsupport::RunChild;

TEST(LocationText, IsTwoGroupsOfFourHexDigitsAndNamesTheCall) {
  std::string first = LocationText(CallSite::Here());
  // Must stand on another line than the first call: the text holds only the file number and the
  // line, so two calls on one line would be equal.
  std::string second = LocationText(CallSite::Here());
  EXPECT_TRUE(std::regex_match(first, std::regex("[0-9A-F]{4}:[0-9A-F]{4}")))
      << first;
  EXPECT_NE(first, second);
  EXPECT_EQ(first.substr(0, 4), second.substr(0, 4));  // same source file
}

TEST(RunErrorStop, DeliversTheReportThenWritesTheMessage) {
  SKIP_WITHOUT_CHILDREN();
  std::string location;
  testsupport::ChildResult result = RunChild([] {
    WriteText("header");
    EndLine();
    StoreFailure(2);
    StoreFailure(106);  // the first failure stands
    IoCheck();
  });
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_TRUE(std::regex_match(
      result.output,
      std::regex("header\r\nRuntime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
      << result.output;
}

TEST(RunErrorStop, WritesThreeDigitCodes) {
  SKIP_WITHOUT_CHILDREN();
  for (FailureCode code : {FailureCode{5}, FailureCode{101}, FailureCode{162}}) {
    testsupport::ChildResult result =
        RunChild([code] { RunErrorStop(code, CallSite::Here()); });
    EXPECT_EQ(result.exit_code, code);
    char expected[32];
    snprintf(expected, sizeof expected, "Runtime error %03u at ", code);
    // The 21 characters are 14 of "Runtime error ", three digits and 4 of " at "; code 5 has to
    // come out as 005.
    EXPECT_EQ(result.output.substr(0, 21), expected);
  }
}

TEST(IoCheck, ReturnsWhenNothingIsPending) {
  SKIP_WITHOUT_CHILDREN();
  testsupport::ChildResult result = RunChild([] {
    IoCheck();
    WriteText("on");
    EndLine();
    EndProgram(0);
  });
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, "on\r\n");
}

TEST(EndProgram, AFailedLastDeliveryEndsAsARuntimeError) {
  SKIP_WITHOUT_CHILDREN();
  const std::pair<testsupport::Fault, FailureCode> faults[] = {
      {testsupport::Fault::kShortWrite, 101},
      {testsupport::Fault::kError, 162},
  };
  for (const auto& [fault, code] : faults) {
    testsupport::ChildResult result = RunChild([fault = fault, code = code] {
      static testsupport::FaultPlatform platform;
      platform.FailAt(1, fault, code);
      SetPlatform(&platform);
      WriteText("verdict");
      EndLine();
      // Asks for exit code 0, the one value the failed delivery's code replaces; a non-zero one
      // would be kept.
      EndProgram(0);
    });
    EXPECT_EQ(result.exit_code, code);
    EXPECT_NE(result.output.find("Runtime error "), std::string::npos);
  }
}

TEST(Interrupt, EndsWith255AndDeliversTheReportWithoutAMessage) {
  SKIP_WITHOUT_CHILDREN();
  testsupport::ChildResult result = RunChild([] {
    // Without the handler, the signal would kill the child before its report is delivered.
    InstallSignalHandlers();
    WriteText("so far");
    EndLine();
    raise(SIGINT);
    // No failure is pending here, so the interrupt flag alone makes this call end the child.
    IoCheck();
    WriteText("never");
    EndProgram(0);
  });
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.output, "so far\r\n");
}

}  // namespace
}  // namespace chkio
