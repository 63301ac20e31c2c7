/*
 * Checks the clock arithmetic against scripted times and plain numbers.
 */
#include "codecheck/time_now.h"

#include <gtest/gtest.h>

#include "chkio/platform.h"
#include "testsupport/fault_platform.h"

namespace codecheck {
namespace {

TEST(TimeNow, CountsHundredthsSinceMidnight) {
  testsupport::FaultPlatform platform;
  platform.SetTimes({{0, 0, 0, 0}, {23, 59, 59, 99}, {1, 2, 3, 4}});
  chkio::SetPlatform(&platform);
  EXPECT_EQ(TimeNow(), 0);
  EXPECT_EQ(TimeNow(), 8639999);
  EXPECT_EQ(TimeNow(), 372304);
  // The platform is a local, so the pointer to it must be withdrawn before it goes.
  chkio::SetPlatform(nullptr);
}

TEST(ElapsedHundredths, AddsADayAcrossMidnight) {
  EXPECT_EQ(ElapsedHundredths(100, 1334), 1234);
  EXPECT_EQ(ElapsedHundredths(500, 500), 0);
  // 15 - 8639990 is -8639975; adding 8640000 gives 25.
  EXPECT_EQ(ElapsedHundredths(8639990, 15), 25);
  EXPECT_EQ(ElapsedHundredths(8639999, 0), 1);
}

}  // namespace
}  // namespace codecheck
