// The chart's title and subtitle: the null hypothesis in words and the run's design.
#pragma once

#include <optional>
#include <string>

#include "plot/chart_data.h"
#include "plot/run_design.h"
#include "plot/svg_document.h"

namespace plot {

struct ChartHeading {
  std::string title;
  std::string subtitle;  // empty for none
};

// "H0: egg does not Granger-cause chicken" (two causes "a and b do not",
// more "a, b and c do not"), over "bootstrap p-values; 2 lags; ordinary
// bootstrap, 99 samples; rolling windows of 20 periods". Without the names
// the title is default_title(chart) and the subtitle tells what the
// parameter file gives; `title`, when set, is the whole heading.
ChartHeading chart_heading(const ChartData& chart, const RunDesign& design,
                           const std::optional<std::string>& title);

// The height the heading takes above a chart, and the heading drawn there,
// centred over a chart `width` wide.
double heading_height(const ChartHeading& heading);
void draw_heading(SvgDocument& svg, double width, const ChartHeading& heading);

}  // namespace plot
