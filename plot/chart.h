// The chart a results table gives: its lines through the windows, or the full sample's dots.
#pragma once

#include <optional>
#include <string>

#include "plot/chart_data.h"
#include "plot/chart_heading.h"

namespace plot {

// "Bootstrap p-values, rolling windows of 40 periods", or for results
// without windows "Bootstrap p-values, full sample of 52 periods".
std::string default_title(const ChartData& chart);

// The SVG document: a line chart when the results have windows, else a dot
// chart; under `heading`.
std::string chart_svg(const ChartData& chart, const ChartHeading& heading);

}  // namespace plot
