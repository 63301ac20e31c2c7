/*
 * Checks how a checker's run ends: what reaches standard output and which exit code goes with it.
 * The ending functions never return, so those cases run their body through RunChild and then
 * compare the exit code and output it hands back. The location text and the table of sites need no
 * process end and are checked directly. Within a body the order matters, since report text must be
 * written before the call that ends the run.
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

// A location of these tests.
constexpr Location kHere{0x1234, 0x0042};

TEST(LocationText, IsTwoGroupsOfFourUpperCaseHexDigits) {
  EXPECT_EQ(LocationText({0x7DA4, 0x0045}), "7DA4:0045");
  EXPECT_EQ(LocationText({0x0000, 0x0001}), "0000:0001");
  EXPECT_EQ(LocationText({0xFFFF, 0xABCD}), "FFFF:ABCD");
}

enum class TestSite { kFirst, kSecond, kSiteCount };

TEST(SiteLocations, ATableListsEverySiteInOrder) {
  constexpr SiteLocation<TestSite> kInOrder[] = {{TestSite::kFirst, {1, 2}},
                                                  {TestSite::kSecond, {1, 3}}};
  constexpr SiteLocation<TestSite> kSwapped[] = {{TestSite::kSecond, {1, 3}},
                                                  {TestSite::kFirst, {1, 2}}};
  // The one entry passes the order loop, so only the final count rejects this table: N is 1 while
  // kSiteCount is 2. kSwapped already fails at index 0, where the site's value is 1.
  constexpr SiteLocation<TestSite> kShort[] = {{TestSite::kFirst, {1, 2}}};
  static_assert(ListsEverySiteInOrder(kInOrder));
  static_assert(!ListsEverySiteInOrder(kSwapped));
  static_assert(!ListsEverySiteInOrder(kShort));
}

TEST(RunErrorStop, DeliversTheReportThenWritesTheMessage) {
  SKIP_WITHOUT_CHILDREN();
  std::string location;
  testsupport::ChildResult result = RunChild([] {
    WriteText("header");
    EndLine();
    StoreFailure(2);
    StoreFailure(106);  // the first failure stands
    // StoreFailure kept 2 and dropped 106, so this check ends the run with code 2, printed as 002.
    IoCheck(kHere);
  });
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_TRUE(std::regex_match(
      result.output,
      std::regex("header\r\nRuntime error 002 at 1234:0042\\.\r\n")))
      << result.output;
}

TEST(RunErrorStop, WritesThreeDigitCodes) {
  SKIP_WITHOUT_CHILDREN();
  for (FailureCode code : {FailureCode{5}, FailureCode{101}, FailureCode{162}}) {
    testsupport::ChildResult result =
        RunChild([code] { RunErrorStop(code, kHere); });
    EXPECT_EQ(result.exit_code, code);
    char expected[32];
    snprintf(expected, sizeof expected, "Runtime error %03u at ", code);
    // 21 characters cover "Runtime error " (14), the three digits and " at " (4), leaving the
    // location out of the comparison.
    EXPECT_EQ(result.output.substr(0, 21), expected);
  }
}

TEST(IoCheck, ReturnsWhenNothingIsPending) {
  SKIP_WITHOUT_CHILDREN();
  testsupport::ChildResult result = RunChild([] {
    IoCheck(kHere);
    WriteText("on");
    EndLine();
    EndProgram(0, kHere);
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
      // Exit code 0 is asked for, yet the failure CloseReport returns takes its place and becomes
      // the exit code expected below.
      EndProgram(0, kHere);
    });
    EXPECT_EQ(result.exit_code, code);
    EXPECT_NE(result.output.find("Runtime error "), std::string::npos);
  }
}

TEST(Interrupt, EndsWith255AndDeliversTheReportWithoutAMessage) {
  SKIP_WITHOUT_CHILDREN();
  testsupport::ChildResult result = RunChild([] {
    InstallSignalHandlers();
    WriteText("so far");
    EndLine();
    // A raised signal's handler runs before raise returns, so the flag is already set when IoCheck
    // reads it, with no failure pending.
    raise(SIGINT);
    IoCheck(kHere);
    WriteText("never");
    EndProgram(0, kHere);
  });
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.output, "so far\r\n");
}

}  // namespace
}  // namespace chkio
