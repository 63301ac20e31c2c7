#include "codecheck/padded_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace codecheck {
namespace {

std::string Bytes(const DigitString& text) {
  return std::string(reinterpret_cast<const char*>(&text), sizeof text);
}

TEST(AssignDecimal, KeepsTheBytesAfterTheTextAndTenCharacters) {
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

// The same from a line's digits, leading zeros and all, in a buffer that
// goes on after them; a long negative text now and then fills the bytes
// after the record, which must stay.
TEST(AssignPaddedDigits, EqualsAssignPaddedOfTheDigitsValue) {
  std::mt19937 random(7);
  std::vector<int32_t> values = {0, 1, 9, 10, 99, 12345678, 99999999, 100000000, 999999999};
  for (int i = 0; i < 3000; ++i) values.push_back(static_cast<int32_t>(random() % 1000000000) >> (i % 30));
  for (uint8_t length = 1; length <= 10; ++length) {
    DigitString fast, slow;
    for (size_t i = 0; i < values.size(); ++i) {
      if (i % 7 == 0) {
        AssignPadded(fast, INT32_MIN, length);
        AssignPadded(slow, INT32_MIN, length);
      }
      std::string digits = std::to_string(values[i]);
      for (size_t count = digits.size(); count <= 9 && count <= length; ++count) {
        std::string line = std::string(count - digits.size(), '0') + digits + "\r\n9876543210987654";
        AssignPaddedDigits(fast, reinterpret_cast<const unsigned char*>(line.data()),
                           static_cast<int>(count), length);
        AssignPadded(slow, values[i], length);
        ASSERT_EQ(Bytes(fast), Bytes(slow)) << line.substr(0, count) << " to " << int{length};
      }
    }
  }
}

}  // namespace
}  // namespace codecheck
