// Reading the results and the labels, drawing the chart and writing it, each failure one line.
#include "plot/plot_program.h"

#include <filesystem>
#include <new>

#include "files/input_file.h"
#include "files/periods_file.h"
#include "files/results_table.h"
#include "plot/chart.h"
#include "plot/chart_data.h"
#include "plot/plot_options.h"
#include "report/output_file.h"

namespace plot {
namespace {

// The labels' file: the one asked for, else the default one when the folder
// has it; empty for none.
std::string periods_path(const PlotOptions& options) {
  if (options.periods) return *options.periods;
  std::error_code error;
  return std::filesystem::exists(files::kPeriodsFileName, error) ? files::kPeriodsFileName : "";
}

void draw(const PlotOptions& options) {
  files::InputFile results_file(options.results);
  const std::vector<files::ResultRow> rows = files::read_results(results_file);
  const std::string periods = periods_path(options);
  std::vector<std::string> labels;
  if (!periods.empty()) labels = files::read_periods(periods);
  const ChartData chart = chart_data(rows, options.statistics, options.results, std::move(labels), periods);
  const std::string svg = chart_svg(chart, options.title);
  report::OutputFile out = report::OutputFile::create(options.out);
  out.write(svg);
  out.close();
}

int run(const PlotOptions& options, std::FILE* out) {
  switch (options.action) {
    case PlotOptions::Action::kHelp:
      std::fputs(kPlotUsage, out);
      return kPlotDone;
    case PlotOptions::Action::kVersion:
      std::fprintf(out, "quorvantelis-plot %s\n", kPlotVersion);
      return kPlotDone;
    default:
      draw(options);
      return kPlotDone;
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
    return run(parse_plot_command_line(args), out);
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
