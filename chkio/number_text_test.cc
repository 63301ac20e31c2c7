/*
 * Checks the number conversions against tables of inputs and expected texts, with the edges of the
 * 32-bit range among them. The real-number text is also swept over a long run of hundredths and
 * compared with a text built by integer arithmetic alone, so binary rounding in the value cannot
 * hide in the expectation.
 */
#include "chkio/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace chkio {
namespace {

struct TokenCase {
  std::string token;
  bool converts;
  // Compared only when the token converts; the refused cases hold 0 as filler.
  int32_t value;
};

TEST(ConvertNumber, FollowsTheTokenRules) {
  // The decimal limit has two steps: 2147483649 is refused while its digits are read, but
  // 2147483648 passes that loop and is refused afterwards unless a minus sign came first.
  // Hexadecimal wraps instead, so -$80000000 negates to itself.
  const TokenCase cases[] = {
      {"007", true, 7},
      {"+5", true, 5},
      {"-0", true, 0},
      {"$1F", true, 31},
      {"$1f", true, 31},
      {"-$1F", true, -31},
      {"+$10", true, 16},
      {"$FFFFFFFF", true, -1},
      {"$80000000", true, INT32_MIN},
      {"$000000000001", true, 1},  // leading zeros are not significant
      {"-$80000000", true, INT32_MIN},
      {"-$1", true, -1},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"000000000000000000000000000000042", true, 42},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"1.5", false, 0},
      {"1e3", false, 0},
      {"12a", false, 0},
      {"0x10", false, 0},
      {"--1", false, 0},
      {"+-1", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"-$", false, 0},
      {"$-1", false, 0},
      {"$123456789", false, 0},  // nine significant digits
      {"$G", false, 0},
      {"", false, 0},
      {"1\xE0", false, 0},        // a byte above 127
      {"\xA0\xA1", false, 0},
  };
  for (const TokenCase& c : cases) {
    // No case expects this value, so a conversion that returned true without storing a result
    // would show.
    int32_t value = 12345;
    EXPECT_EQ(ConvertNumber(c.token, &value), c.converts) << c.token;
    if (c.converts) {
      EXPECT_EQ(value, c.value) << c.token;
    }
  }
}

TEST(IntegerText, WritesSignAndDigitsWithoutLeadingZeros) {
  const std::pair<int32_t, std::string> cases[] = {
      {0, "0"}, {7, "7"}, {-5, "-5"}, {1000, "1000"},
      {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
  };
  for (const auto& [value, text] : cases) {
    // Exactly enough for INT32_MIN, a sign and ten digits; no NUL is written, so the returned
    // length bounds the string.
    char out[11];
    EXPECT_EQ(std::string(out, IntegerText(value, out)), text);
  }
}

// What the elapsed-time line must show for a count of hundredths.
std::string HundredthsAsSeconds(int64_t count) {
  // The sign is taken off first because -5 / 100 is 0 and would lose it; -5 becomes "-" and
  // "0.05".
  int64_t magnitude = count < 0 ? -count : count;
  char text[32];
  snprintf(text, sizeof text, "%s%lld.%02lld", count < 0 ? "-" : "",
           static_cast<long long>(magnitude / 100),
           static_cast<long long>(magnitude % 100));
  return text;
}

TEST(RealText, ShowsEveryCountOfHundredthsAsItsPlainText) {
  for (int64_t count = -100000; count <= 100000; ++count) {
    long double value = static_cast<long double>(count) / 100.0L;
    // Stops at the first mismatch, as one fault could otherwise print a failure for each count.
    ASSERT_EQ(RealText(value, 2), HundredthsAsSeconds(count)) << count;
  }
  for (int64_t count : {int64_t{INT32_MAX}, int64_t{INT32_MIN},
                        int64_t{INT32_MAX} - 1, int64_t{INT32_MIN} + 1,
                        int64_t{123456789}, int64_t{-8639999}}) {
    long double value = static_cast<long double>(count) / 100.0L;
    EXPECT_EQ(RealText(value, 2), HundredthsAsSeconds(count)) << count;
  }
}

struct RealCase {
  long double value;
  int decimals;
  std::string text;
};

TEST(RealText, RoundsEighteenDigitsHalfAwayFromZero) {
  // For 9.995 with 2 decimals, three digits stay, "999", and the next is 5, so the carry turns
  // them into "1000" and the text is "10.00". For 0.5 with none, no digit stays, yet the 5 still
  // rounds up to "1".
  const RealCase cases[] = {
      {1234 / 100.0L, 2, "12.34"},
      {-5 / 100.0L, 2, "-0.05"},
      {0.0L, 2, "0.00"},
      {-0.0L, 2, "-0.00"},
      {2.5L, 0, "3"},
      {0.5L, 0, "1"},
      {-2.5L, 0, "-3"},
      {0.49L, 0, "0"},
      {0.05L, 0, "0"},           // two places behind the last kept place
      {0.05L, 1, "0.1"},         // 18 digits make it 0.05 exactly
      {-0.004L, 2, "-0.00"},     // the sign stays when the digits are all 0
      {9.995L, 2, "10.00"},      // a carry makes a new leading digit
      {99.5L, 0, "100"},
      {1.0L / 3, 5, "0.33333"},
      {2.0L / 3, 20, "0.66666666666666666700"},  // digits beyond the 18th are 0
      {123456789.125L, 2, "123456789.13"},
      {1e20L, 1, "100000000000000000000.0"},
      {7.0L, 0, "7"},
      {7.0L, -3, "7"},           // a negative count of decimals acts as 0
  };
  for (const RealCase& c : cases) {
    EXPECT_EQ(RealText(c.value, c.decimals), c.text)
        << static_cast<double>(c.value) << " with " << c.decimals;
  }
}

}  // namespace
}  // namespace chkio
