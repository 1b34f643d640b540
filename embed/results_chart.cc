// Drawing a test's results in memory.
#include "embed/results_chart.h"

#include "embed/user_error.h"
#include "files/periods_file.h"
#include "plot/chart.h"
#include "plot/chart_data.h"
#include "plot/chart_heading.h"
#include "plot/plot_options.h"

namespace embed {

std::string results_chart_svg(const TestOutcome& outcome,
                              const std::vector<std::string>& statistics,
                              const std::optional<std::string>& title) {
  try {
    const plot::ChartData chart = plot::chart_data(
        outcome.rows, statistics.empty() ? plot::PlotOptions().statistics : statistics,
        files::kResultsFileName, outcome.labels, files::kPeriodsFileName);
    return plot::chart_svg(chart, plot::chart_heading(chart, plot::RunDesign{}, title));
  } catch (...) {
    rethrow_as_user_error("quorvantelis-plot");
  }
}

}  // namespace embed
