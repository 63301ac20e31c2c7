/*
 * Checks the u8 literal conversion, chiefly where the byte offset jumps: п gives 0xAF but р 0xE0.
 */
#include "chkio/cp866.h"

#include <gtest/gtest.h>

namespace chkio {
namespace {

TEST(Cp866, ConvertsCyrillicLettersAndKeepsAscii) {
  EXPECT_EQ(Cp866(u8"Test N ").view(), "Test N ");
  EXPECT_EQ(Cp866(u8"АЯаопряЁё").view(),
            "\x80\x9F\xA0\xAE\xAF\xE0\xEF\xF0\xF1");
  EXPECT_EQ(Cp866(u8"Тест ").view(), "\x92\xA5\xE1\xE2 ");
}

}  // namespace
}  // namespace chkio
