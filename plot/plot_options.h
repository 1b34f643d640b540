// The command line of quorvantelis-plot: which files to read and write, and what to draw.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "plot/chart_raster.h"

namespace plot {

// An option the program does not take, or a value it cannot use.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kChartFileName = "quorvantelis_pvalues.svg";

struct PlotOptions {
  enum class Action { kPlot, kHelp, kVersion };
  Action action = Action::kPlot;
  std::string results;
  // Unset: the default periods file when the folder has one.
  std::optional<std::string> periods;
  std::vector<std::string> statistics;
  std::string out = kChartFileName;
  // Unset: a title that tells the null hypothesis and a subtitle the design.
  std::optional<std::string> title;
  // Empty: the working directory; else the folder -C names, where every
  // relative path is taken.
  std::string folder;
  // `--format`, else told by the extension of `--out` (.svg, .png, .pdf),
  // else SVG. Without `--out` the file is quorvantelis_pvalues of the format.
  ChartFormat format = ChartFormat::kSvg;

  PlotOptions();
};

// The format of that name as --format takes it (svg, png, pdf), if any.
std::optional<ChartFormat> format_named(std::string_view name);
// The format `out`'s extension names, in either case ("chart.PNG"), if any.
std::optional<ChartFormat> format_of_file(const std::string& out);

// Reads `-C DIR`, `--results FILE`, `--periods FILE`, `--statistics LIST`
// (names separated by commas), `--out FILE`, `--title TEXT`, `--format
// svg|png|pdf` (each also as `--option=value`), `--help` and `--version`. A
// PNG or PDF asked of a build without them is a UsageError.
PlotOptions parse_plot_command_line(const std::vector<std::string>& args);

// The text `--help` prints.
extern const char* const kPlotUsage;

}  // namespace plot
