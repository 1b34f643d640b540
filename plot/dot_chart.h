// The chart of a run without windows: a dot per statistic at its full-sample p-value.
#pragma once

#include <string>

#include "plot/chart_data.h"
#include "plot/chart_heading.h"

namespace plot {

// The chart of `chart`'s full sample under `heading`.
std::string dot_chart_svg(const ChartData& chart, const ChartHeading& heading);

}  // namespace plot
