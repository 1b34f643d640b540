// Drawing a test's results in memory.
#include "embed/results_chart.h"

#include <optional>

#include "embed/user_error.h"
#include "files/memory_input.h"
#include "files/names_file.h"
#include "files/parameter_file.h"
#include "files/periods_file.h"
#include "plot/chart.h"
#include "plot/chart_data.h"
#include "plot/chart_heading.h"
#include "plot/plot_options.h"
#include "plot/run_design.h"

namespace embed {
namespace {

// What quorvantelis-plot reads of the run from the parameter file and the
// names file beside the results, here from their texts.
plot::RunDesign outcome_design(const TestOutcome& outcome) {
  files::MemoryInput parameters(files::kParameterFileName, outcome.parameters);
  // Reads the parameters only through the window length's record, and hands the optional on as it
  // is, set or not.
  const std::optional<files::RunParameters> p =
      files::read_parameters_through(parameters.file(), files::records::kRecordLengthwindow);
  std::optional<files::ColumnNames> names;
  // An empty names text leaves `names` unset, which is how run_design_of is told that there are
  // none.
  if (!outcome.names_file.empty()) {
    files::MemoryInput names_file(files::kNamesFileName, outcome.names_file);
    names = files::read_names(names_file.file());
  }
  return plot::run_design_of(p, names);
}

}  // namespace

std::string results_chart_svg(const TestOutcome& outcome,
                              const std::vector<std::string>& statistics,
                              const std::optional<std::string>& title) {
  try {
    // Works from the rows already read into the outcome, so the results text is not parsed again.
    const plot::ChartData chart = plot::chart_data(
        outcome.rows, statistics.empty() ? plot::PlotOptions().statistics : statistics,
        files::kResultsFileName, outcome.labels, files::kPeriodsFileName);
    // The heading is made from the chart's data, so that comes first; results that cannot be
    // charted are therefore refused before the parameter text is looked at.
    return plot::chart_svg(chart, plot::chart_heading(chart, outcome_design(outcome), title));
  } catch (...) {
    rethrow_as_user_error("quorvantelis-plot");
  }
}

}  // namespace embed
