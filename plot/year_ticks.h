// The x axis's ticks for dated periods: at the first period of a year, every so many years.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plot {

// The first period of `year` among the periods drawn.
struct YearStart {
  int period = 0;
  int year = 0;
};

// The periods from `first` to `last` that start a year, period t's label
// being `label(t)`: t starts a year when its year is later than that of
// period t - 1, or, for period 1, when it is the year's first day. Empty
// unless every label from max(first - 1, 1) to `last` is a date
// (plot/period_time.h) and the years never go back.
std::vector<YearStart> year_starts(int first, int last,
                                   const std::function<std::string(int)>& label);

// The year starts to label: those of the years that are multiples of 1, 2,
// 5, 10, 20, 50, ... years, the smallest such step giving at most 10 ticks
// that stand, at `pixels_per_period`, at least `label_width` and a gap
// apart; where even one tick a decade-sized step crowds, the one tick (or
// none) of the first step that leaves fewer than two. Empty when fewer than
// two years start among `starts`: an axis of a shorter span, or one where no
// year tick remains, is marked by periods instead.
std::vector<YearStart> year_ticks(const std::vector<YearStart>& starts, double pixels_per_period,
                                  double label_width);

}  // namespace plot
