#include "codecheck/padded_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace codecheck {
namespace {

std::string Bytes(const DigitString& text) {
  return std::string(reinterpret_cast<const char*>(&text), sizeof text);
}

TEST(AssignDecimal, KeepsTheBytesBehindTheTextAndTenCharacters) {
  DigitString text;
  AssignDecimal(text, -15);
  AssignDecimal(text, 20);
  EXPECT_EQ(Bytes(text), std::string("\x02" "205\0\0\0\0\0\0\0", 11));
  AssignDecimal(text, INT32_MIN);
  EXPECT_EQ(text.view(), "-214748364");  // the last digit is lost
}

TEST(PadWithZeros, PutsZerosInFrontOfTheText) {
  DigitString text;
  AssignDecimal(text, -5);
  PadWithZeros(text, 3);
  EXPECT_EQ(text.view(), "0-5");
  DigitString fresh;
  AssignDecimal(fresh, 7);
  PadWithZeros(fresh, 2);
  EXPECT_EQ(Bytes(fresh), std::string("\x02" "07\0\0\0\0\0\0\0\0", 11));
  AssignDecimal(text, -150);
  PadWithZeros(text, 2);
  EXPECT_EQ(text.view(), "-150");  // already longer: left alone
}

// The padding as the rules state it: one "0" in front at a time.
void PadOneAtATime(DigitString& text, uint8_t length) {
  while (text.length < length) {
    std::string longer = "0" + std::string(text.view());
    text.Assign(longer);
  }
}

TEST(AssignPadded, EqualsTheTextPaddedOneZeroAtATime) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  std::vector<int32_t> values = {0, 1, 9, 10, 99999999, 100000000, 999999999,
                                 1000000000, INT32_MAX, -1, -9, INT32_MIN};
  for (int i = 0; i < 20000; ++i) values.push_back(any(random) >> (i % 31));
  for (uint8_t length = 1; length <= 10; ++length) {
    DigitString fast, slow;
    for (int32_t value : values) {
      AssignPadded(fast, value, length);
      AssignDecimal(slow, value);
      PadOneAtATime(slow, length);
      ASSERT_EQ(Bytes(fast), Bytes(slow)) << value << " to " << int{length};
    }
  }
}

}  // namespace
}  // namespace codecheck
