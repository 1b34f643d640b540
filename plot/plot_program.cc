// Reading the results and the labels, drawing the chart and writing it, each failure one line.
#include "plot/plot_program.h"

#include <filesystem>
#include <new>

#include "files/folder_lock.h"
#include "files/input_file.h"
#include "files/periods_file.h"
#include "files/results_table.h"
#include "files/working_folder.h"
#include "plot/chart.h"
#include "plot/chart_data.h"
#include "plot/chart_destination.h"
#include "plot/chart_heading.h"
#include "plot/chart_raster.h"
#include "plot/plot_options.h"
#include "plot/report_age.h"
#include "plot/run_design.h"
#include "report/output_file.h"
#include "report/staged_file.h"

namespace plot {
namespace {

// The labels' file: the one asked for, else the default one when the folder
// has it; empty for none.
std::string periods_path(const PlotOptions& options) {
  if (options.periods) return *options.periods;
  std::error_code error;
  return std::filesystem::exists(files::kPeriodsFileName, error) ? files::kPeriodsFileName : "";
}

// The folder of the results table, where the run's other files stand.
std::string results_folder(const PlotOptions& options) {
  const std::string parent = std::filesystem::path(options.results).parent_path().string();
  return parent.empty() ? "." : parent;
}

// The file's bytes: the SVG, or it rendered. A document librsvg refuses is
// the chart's fault, not the user's, but it leaves the file unwritten.
std::string chart_file_bytes(const std::string& svg, const PlotOptions& options) {
  if (options.format == ChartFormat::kSvg) return svg;
  try {
    return rendered_chart(svg, options.format);
  } catch (const std::runtime_error& error) {
    throw report::OutputError(options.out + ": " + error.what());
  }
}

// The folder is held from before the table is read until the chart is in
// place, so that no run rewrites the table meanwhile; the chart's file is
// checked before any input is read.
void draw(const PlotOptions& options) {
  const files::FolderLock lock = lock_chart_folder(options.out);
  const std::string periods = periods_path(options);
  check_not_an_input(options.out, options.results, periods);
  report::check_replaceable(options.out);
  check_not_older_than_report(options.results);
  files::InputFile results_file(options.results);
  const std::vector<files::ResultRow> rows = files::read_results(results_file);
  std::vector<std::string> labels;
  if (!periods.empty()) labels = files::read_periods(periods);
  const ChartData chart =
      chart_data(rows, options.statistics, options.results, std::move(labels), periods);
  const ChartHeading heading =
      chart_heading(chart, read_run_design(results_folder(options)), options.title);
  const std::string bytes = chart_file_bytes(chart_svg(chart, heading), options);
  report::StagedFile out(options.out);
  out.write_all(bytes);
  out.put_in_place();
}

int run(const PlotOptions& options, std::FILE* out) {
  switch (options.action) {
    case PlotOptions::Action::kHelp: std::fputs(kPlotUsage, out); return kPlotDone;
    case PlotOptions::Action::kVersion:
      std::fprintf(out, "quorvantelis-plot %s\n", kPlotVersion);
      return kPlotDone;
    default: draw(options); return kPlotDone;
  }
}

int fail(std::FILE* err, const char* message, int status) {
  std::fprintf(err, "quorvantelis-plot: %s\n", message);
  return status;
}

}  // namespace

const char* const kPlotVersion = QUORVANTELIS_VERSION;

int run_plot(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  try {
    const PlotOptions options = parse_plot_command_line(args);
    if (!options.folder.empty() && options.action == PlotOptions::Action::kPlot) {
      files::enter_folder(options.folder);
    }
    return run(options, out);
  } catch (const UsageError& error) {
    return fail(err, error.what(), kPlotInputError);
  } catch (const files::InputError& error) {
    return fail(err, error.what(), kPlotInputError);
  } catch (const ChartError& error) {
    return fail(err, error.what(), kPlotInputError);
  } catch (const report::OutputError& error) {
    return fail(err, error.what(), kPlotOutputError);
  } catch (const std::bad_alloc&) {
    return fail(err, "out of memory", kPlotOutOfMemory);
  }
}

}  // namespace plot
