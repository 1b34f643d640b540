// The chart of rolling windows: a line of p-values per statistic, the full sample beside them.
#pragma once

#include <string>

#include "plot/chart_data.h"
#include "plot/chart_heading.h"

namespace plot {

// The chart of `chart`, which has windows, under `heading`.
std::string line_chart_svg(const ChartData& chart, const ChartHeading& heading);

}  // namespace plot
