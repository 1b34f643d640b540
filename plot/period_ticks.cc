// Choosing a readable step for the x axis's labels.
#include "plot/period_ticks.h"

#include <algorithm>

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

// Counted in long long, so that a tick past `last` cannot overflow.
std::vector<int> ticks_every(int first, int last, long long step) {
  std::vector<int> ticks;
  for (long long period = first; period <= last; period += step)
    ticks.push_back(static_cast<int>(period));
  return ticks;
}

double widest_label(const std::vector<int>& ticks, const std::function<double(int)>& label_width) {
  double widest = 0;
  for (int tick : ticks) widest = std::max(widest, label_width(tick));
  return widest;
}

}  // namespace

std::vector<int> period_ticks(int first, int last, double pixels_per_period,
                              const std::function<double(int)>& label_width) {
  const long long span = static_cast<long long>(last) - first;
  for (long long step = 1;; step = next_step(step)) {
    if (span / step + 1 > kMostTicks) continue;
    std::vector<int> ticks = ticks_every(first, last, step);
    const double room = static_cast<double>(step) * pixels_per_period;
    // A step past the span leaves the first tick alone.
    if (step > span || room >= widest_label(ticks, label_width) + kLabelGap) return ticks;
  }
}

}  // namespace plot
