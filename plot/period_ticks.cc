// Choosing a readable step for the x axis's labels.
#include "plot/period_ticks.h"

namespace plot {
namespace {

constexpr double kLabelGap = 14;
constexpr int kMostTicks = 10;

// 1, 2, 5, 10, 20, 50, ...: the steps after `step`.
long long next_step(long long step) {
  long long decade = 1;
  while (decade * 10 <= step) decade *= 10;
  const long long leading = step / decade;
  return (leading == 1 ? 2 : leading == 2 ? 5 : 10) * decade;
}

}  // namespace

std::vector<int> period_ticks(int first, int last, double pixels_per_period, double label_width) {
  const long long span = static_cast<long long>(last) - first;
  const auto fits = [&](long long step) {
    return static_cast<double>(step) * pixels_per_period >= label_width + kLabelGap &&
           span / step + 1 <= kMostTicks;
  };
  // A step past the span leaves the first tick alone.
  long long step = 1;
  while (!fits(step) && step <= span) step = next_step(step);
  std::vector<int> ticks;
  for (long long period = first; period <= last; period += step) ticks.push_back(static_cast<int>(period));
  return ticks;
}

}  // namespace plot
