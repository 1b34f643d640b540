// Saying a time left in whole seconds, minutes and hours.
#include "report/time_left.h"

#include <algorithm>
#include <cmath>

namespace report {

std::string time_left_text(double seconds) {
  const long s = std::lround(std::max(seconds, 0.0));
  if (s < 60) return std::to_string(s) + " s";
  if (s < 3600) return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
  return std::to_string(s / 3600) + " h " + std::to_string(s % 3600 / 60) + " min";
}

}  // namespace report
