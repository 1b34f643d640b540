// A time left, as the progress lines on a terminal say it.
#pragma once

#include <string>

namespace report {

// "2 min 5 s", "40 s", "1 h 3 min"; a negative time is 0 s.
std::string time_left_text(double seconds);

}  // namespace report
