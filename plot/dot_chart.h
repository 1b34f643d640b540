// The chart of a run without windows: a dot per statistic at its full-sample p-value.
#pragma once

#include <string>

#include "plot/chart_data.h"

namespace plot {

// The chart of `chart`'s full sample under `title` (none when empty).
std::string dot_chart_svg(const ChartData& chart, const std::string& title);

}  // namespace plot
