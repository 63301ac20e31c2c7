/*
 * Sorts a table numbered from 1 with negative and repeated left ends, and compares the right ends
 * too, since only they show whether equal ones kept their order.
 */
#include "segcheck/check_segments.h"

#include <gtest/gtest.h>

namespace segcheck {
namespace {

TEST(SortByLeftEnd, OrdersByLeftEndAndKeepsTheOrderOfEqualOnes) {
  Segment segments[] = {{0, 0}, {4, 6}, {1, 5}, {-2, 0}, {1, 3}, {4, 1}, {1, 9}};
  SortByLeftEnd(segments, 6);
  const Segment expected[] = {{0, 0}, {-2, 0}, {1, 5}, {1, 3}, {1, 9}, {4, 6}, {4, 1}};
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(segments[i].left, expected[i].left) << i;
    EXPECT_EQ(segments[i].right, expected[i].right) << i;
  }
}

}  // namespace
}  // namespace segcheck
