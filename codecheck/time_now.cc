// The time of day in hundredths of a second, from the platform's clock.
#include "codecheck/time_now.h"

#include "chkio/platform.h"

namespace codecheck {

int32_t TimeNow() {
  chkio::ClockTime time = chkio::CurrentPlatform().TimeOfDay();
  return ((time.hours * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
}

int32_t ElapsedHundredths(int32_t start, int32_t end) {
  constexpr int32_t kDay = 8640000;
  int32_t difference = end - start;
  // Whole days are lost: exactly 24 hours gives 0.
  return difference < 0 ? difference + kDay : difference;
}

}  // namespace codecheck
