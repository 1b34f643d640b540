// A date label's place in time: its year and how far into the year it starts.
#pragma once

#include <optional>
#include <string_view>

namespace plot {

// Where a period starts: `year` and the share of the year gone before it,
// 0 <= fraction < 1.
struct PeriodTime {
  int year = 0;
  double fraction = 0;
};

// The time of an annual "1983", quarterly "1983Q1", monthly "1983-02" or
// daily "1983-02-01" label (years 1 to 9999), written exactly so; nullopt
// for any other text, an impossible month, quarter or day included.
std::optional<PeriodTime> period_time(std::string_view label);

}  // namespace plot
