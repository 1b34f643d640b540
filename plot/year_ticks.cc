// Choosing year ticks: a round step of years whose labels fit.
#include "plot/year_ticks.h"

#include <algorithm>

#include "plot/period_time.h"

namespace plot {
namespace {

// Finds the periods at which a year starts, then thins them until their labels fit. year_ticks
// tries the steps 1, 2, 5, 10, 20, 50 and so on, each time filtering the full list of starts
// again, and returns the first set that fits or has fewer than two ticks. Years are kept by
// divisibility, so ticks fall on round years wherever the axis begins.
constexpr double kLabelGap = 14;
constexpr std::size_t kMostTicks = 10;

long long next_step(long long step) {
  long long decade = 1;
  while (decade * 10 <= step) decade *= 10;
  // The leading digit picks the next step: 20 has decade 10 and leading digit 2, giving 50; 50 has
  // leading digit 5, giving 100.
  const long long leading = step / decade;
  return (leading == 1 ? 2 : leading == 2 ? 5 : 10) * decade;
}

std::vector<YearStart> every(const std::vector<YearStart>& starts, long long step) {
  std::vector<YearStart> kept;
  for (const YearStart& start : starts) {
    if (start.year % step == 0) kept.push_back(start);
  }
  return kept;
}

bool labels_fit(const std::vector<YearStart>& ticks, double pixels_per_period, double label_width) {
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    // For a label 30 wide, ticks 12 periods apart at 3 pixels each stand 36 apart, short of the 44
    // needed with the gap.
    const double apart = (ticks[i].period - ticks[i - 1].period) * pixels_per_period;
    if (apart < label_width + kLabelGap) return false;
  }
  return ticks.size() <= kMostTicks;
}

}  // namespace

std::vector<YearStart> year_starts(int first, int last,
                                   const std::function<std::string(int)>& label) {
  std::vector<YearStart> starts;
  // The period before the first one is read only for comparison, so that the first can be
  // recognised as starting a year; it is never added itself.
  const int from = std::max(first - 1, 1);
  std::optional<PeriodTime> before;
  for (int t = from; t <= last; ++t) {
    const std::optional<PeriodTime> time = period_time(label(t));
    if (!time || (before && time->year < before->year)) return {};
    const bool starts_year = before ? time->year > before->year : time->fraction == 0;
    if (t >= first && starts_year) starts.push_back({t, time->year});
    before = time;
  }
  return starts;
}

std::vector<YearStart> year_ticks(const std::vector<YearStart>& starts, double pixels_per_period,
                                  double label_width) {
  if (starts.size() < 2) return {};
  for (long long step = 1;; step = next_step(step)) {
    std::vector<YearStart> ticks = every(starts, step);
    // A step of more years than the axis spans keeps one tick, or none.
    if (ticks.size() < 2 || labels_fit(ticks, pixels_per_period, label_width)) return ticks;
  }
}

}  // namespace plot
