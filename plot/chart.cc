// Choosing the chart for the results and its title.
#include "plot/chart.h"

#include "plot/dot_chart.h"
#include "plot/line_chart.h"

namespace plot {

// Turns on one test, whether the results have rolling windows: the default title and the choice
// between line chart and dot chart both ask it, so wording and drawing agree.
std::string default_title(const ChartData& chart) {
  if (chart.has_windows()) {
    return "Bootstrap p-values, rolling windows of " + std::to_string(chart.window_length) +
           " periods";
  }
  return "Bootstrap p-values, full sample of " +
         std::to_string(chart.sample_last - chart.sample_first + 1) + " periods";
}

std::string chart_svg(const ChartData& chart, const ChartHeading& heading) {
  return chart.has_windows() ? line_chart_svg(chart, heading) : dot_chart_svg(chart, heading);
}

}  // namespace plot
