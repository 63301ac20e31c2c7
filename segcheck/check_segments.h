// The check of a segment answer: its size, its membership in the input, and
// that no two chosen segments intersect.
#pragma once

#include <cstdint>

namespace segcheck {

/// Largest number of input segments a run can hold: K is a 16-bit value.
inline constexpr int kMaxInputSegments = 32767;

/// Largest number of answer segments a run can hold.
inline constexpr int kMaxSegments = 500;

/// Segments a correct answer holds, by test number 1 to 4.
inline constexpr int16_t ExpectedCount[5] = {0, 2, 4, 167, 167};

/// A segment as the files give it; no order of the ends is required.
struct Segment {
  int16_t left = 0;
  int16_t right = 0;
};

/// Writes the whole report of test `test_number` (1 to 4) from its header
/// line to its verdict, or ends the run on a failure.
void CheckSegments(int16_t test_number);

/// Puts `segments[1..count]` in ascending order of left end; segments with
/// equal left ends keep their order.
void SortByLeftEnd(Segment* segments, int count);

}  // namespace segcheck
