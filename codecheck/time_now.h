// The time of day in hundredths of a second.
#pragma once

#include <cstdint>

namespace codecheck {

/// Hundredths of a second since midnight, from the platform's clock.
int32_t TimeNow();

/// Hundredths of a second from `start` to `end`; a run that passes
/// midnight gets one day added, so the result is never negative.
int32_t ElapsedHundredths(int32_t start, int32_t end);

}  // namespace codecheck
