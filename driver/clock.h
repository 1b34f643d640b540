// The local date and time as the report shows them.
#pragma once

#include <string>

namespace driver {

struct ClockReading {
  std::string date;  // YYYYMMDD
  std::string time;  // HHMMSS.sss
};

ClockReading read_clock();

}  // namespace driver
