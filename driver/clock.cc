// Reading the local clock.
#include "driver/clock.h"

#include <cstdio>
#include <ctime>

namespace driver {

// Date and time both come from one sample of the clock, so they cannot fall on different sides of
// midnight.
ClockReading read_clock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  char date[64];
  char time[64];
  std::snprintf(date, sizeof date, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  // The division truncates, so 999999999 ns prints as .999 and never as a fourth digit.
  std::snprintf(time, sizeof time, "%02d%02d%02d.%03ld", local.tm_hour, local.tm_min, local.tm_sec,
                now.tv_nsec / 1000000L);
  return {date, time};
}

}  // namespace driver
