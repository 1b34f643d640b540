// Parsing the command line of quorvantelis-plot.
#include "plot/plot_options.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "files/results_table.h"
#include "files/statistic_names.h"

namespace plot {
namespace {

// The formats by name, as --format takes them and as a file's extension
// tells them.
struct FormatName {
  std::string_view name;
  ChartFormat format;
};
constexpr FormatName kFormats[] = {
    {"svg", ChartFormat::kSvg}, {"png", ChartFormat::kPng}, {"pdf", ChartFormat::kPdf}};

const std::vector<std::string> kDefaultStatistics = {"usual_F", "F_tau_mean", "F_tau_q50",
                                                     "MSE_F_40"};

// Being noreturn, it lets callers go on to use a value they have just checked, with no return
// after the call.
[[noreturn]] void usage_error(const std::string& what) {
  throw UsageError(what + " (see quorvantelis-plot --help)");
}

std::vector<std::string> statistics_list(const std::string& list) {
  std::optional<std::vector<std::string>> names = files::statistic_names(list);
  if (!names) usage_error("--statistics takes names separated by commas, not '" + list + "'");
  return std::move(*names);
}

// The options that take a value, and what the value is called in a message.
struct ValueOption {
  std::string_view name;
  std::string_view value;
};
// The first text is matched against the arguments, the second completes the message "--out needs a
// file name". A new entry here also needs its own branch in set_option.
constexpr ValueOption kValueOptions[] = {{"-C", "a folder"},
                                         {"--results", "a file name"},
                                         {"--periods", "a file name"},
                                         {"--statistics", "a list of statistics"},
                                         {"--out", "a file name"},
                                         {"--title", "a title"},
                                         {"--format", "svg, png or pdf"}};

std::string_view format_name(ChartFormat format) {
  for (const FormatName& name : kFormats) {
    if (name.format == format) return name.name;
  }
  // Reached only by a format that kFormats does not list.
  return "svg";
}

// What the options give as they are read: the format asked for and
// whether --out was given.
struct Asked {
  // Left empty until --format is read, so that set_format can tell an explicit svg from no choice
  // at all.
  std::optional<ChartFormat> format;
  // A name the user gave is kept as it stands; only the default name has its extension changed to
  // suit the format.
  bool out = false;
};

void set_option(PlotOptions& options, Asked& asked, std::string_view name,
                const std::string& value) {
  if (name == "-C") {
    options.folder = value;
  } else if (name == "--format") {
    // The value is looked up as typed, so "PNG" is refused here although a file named chart.PNG
    // counts as png.
    asked.format = format_named(value);
    if (!asked.format) usage_error("--format takes svg, png or pdf, not '" + value + "'");
  } else if (name == "--results") {
    options.results = value;
  } else if (name == "--periods") {
    options.periods = value;
  } else if (name == "--statistics") {
    options.statistics = statistics_list(value);
  } else if (name == "--out") {
    options.out = value;
    asked.out = true;
  } else {
    // What remains is --title, since the names come from kValueOptions; an option added there
    // without a branch here would overwrite the title.
    options.title = value;
  }
}

// Takes the option at args[i] with its value, moving i past what it used;
// false when args[i] is no option with a value.
bool take_value_option(PlotOptions& options, Asked& asked, const std::vector<std::string>& args,
                       std::size_t& i) {
  const std::string_view arg = args[i];
  for (const ValueOption& option : kValueOptions) {
    std::string value;
    // Two spellings are taken: "--out a.svg" uses two arguments, "--out=a.svg" one.
    if (arg == option.name) {
      if (i + 1 == args.size())
        usage_error(std::string(option.name) + " needs " + std::string(option.value));
      // The next argument is the value whatever it looks like: "--out --help" names a file
      // "--help". Advancing the caller's `i` keeps the loop from reading the value as an option.
      value = args[++i];
    } else if (arg.starts_with(option.name) && arg.substr(option.name.size()).starts_with('=')) {
      // The '=' must follow the name directly, so "--output=a" does not pass for --out; the 1
      // skips the '='.
      value = arg.substr(option.name.size() + 1);
    } else {
      continue;
    }
    // An empty title is accepted; for the other options an empty value counts as a missing one.
    if (value.empty() && option.name != "--title") {
      usage_error(std::string(option.name) + " needs " + std::string(option.value));
    }
    set_option(options, asked, option.name, value);
    return true;
  }
  return false;
}

void set_format(PlotOptions& options, const Asked& asked) {
  // --format wins over the extension of the file name, and svg is the last resort: "--format png
  // --out a.pdf" writes PNG under the name a.pdf, and "--out a.xyz" gives SVG.
  options.format = asked.format.value_or(format_of_file(options.out).value_or(ChartFormat::kSvg));
  // Without --out, "--format pdf" turns the default name's extension into .pdf. The format must be
  // settled before this.
  if (!asked.out) {
    options.out = std::filesystem::path(kChartFileName)
                      .replace_extension(format_name(options.format))
                      .string();
  }
  // Checked on the settled format, so a .png or .pdf name given to --out is refused as well when
  // the build cannot render it.
  if (options.format != ChartFormat::kSvg && !renders_raster()) {
    usage_error("built without PNG/PDF support: --format " +
                std::string(format_name(options.format)) + " needs librsvg and cairo");
  }
}

}  // namespace

std::optional<ChartFormat> format_named(std::string_view name) {
  for (const FormatName& format : kFormats) {
    if (format.name == name) return format.format;
  }
  return std::nullopt;
}

std::optional<ChartFormat> format_of_file(const std::string& out) {
  std::string extension = std::filesystem::path(out).extension().string();
  // A name without a dot has no extension, and substr(1) below needs at least the dot to be there.
  if (extension.empty()) return std::nullopt;
  // The characters pass as unsigned char because std::tolower is undefined for negative values
  // other than EOF.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Drops the leading dot, so ".png" is looked up as "png"; a name ending in a bare dot leaves an
  // empty text, which matches no format.
  return format_named(std::string_view(extension).substr(1));
}

// The defaults and the list of formats are written out here by hand, so a change to
// kDefaultStatistics, kFormats or a default file name has to be repeated in this text.
const char* const kPlotUsage =
    "usage: quorvantelis-plot [-C DIR] [--results FILE] [--periods FILE] [--statistics LIST]\n"
    "                         [--out FILE] [--format svg|png|pdf] [--title TEXT]\n"
    "       quorvantelis-plot --help | --version\n"
    "\n"
    "Draws the bootstrap p-values of a quorvantelis run through its rolling\n"
    "windows as a chart: a line per statistic against each window's last\n"
    "period, the full sample's p-values at the right, reference lines at 0.05\n"
    "and 0.10. A run without windows gives a dot chart of the full sample.\n"
    "The title states the null hypothesis, the subtitle the lags and the\n"
    "bootstrap, from quorvantelis_names.csv and quorvantelis.inp beside the\n"
    "results table.\n"
    "\n"
    "  -C DIR             run in folder DIR: every file is read and written there\n"
    "  --results FILE     the results table (default quorvantelis_results.csv)\n"
    "  --periods FILE     the periods' date labels (default\n"
    "                     quorvantelis_periods.csv, when there is one)\n"
    "  --statistics LIST  statistics separated by commas (default\n"
    "                     usual_F,F_tau_mean,F_tau_q50,MSE_F_40)\n"
    "  --out FILE         the chart (default quorvantelis_pvalues.svg, or .png\n"
    "                     or .pdf with --format)\n"
    "  --format FORMAT    svg, png or pdf (default: told by --out's extension,\n"
    "                     else svg); PNG and PDF are the SVG rendered by librsvg\n"
    "  --title TEXT       the chart's title, in place of the null hypothesis and\n"
    "                     the design\n"
    "  --help             show this text\n"
    "  --version          show the program's version\n"
    "\n"
    "Exit status: 0 done, 2 input or usage error, 3 output that cannot be\n"
    "written.\n";

PlotOptions::PlotOptions() : results(files::kResultsFileName), statistics(kDefaultStatistics) {}

PlotOptions parse_plot_command_line(const std::vector<std::string>& args) {
  PlotOptions options;
  Asked asked;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Options with a value are tried first, and `i` then stands on the last argument used. An
    // option given twice keeps its later value.
    if (take_value_option(options, asked, args, i)) continue;
    if (args[i] == "--help") {
      options.action = PlotOptions::Action::kHelp;
    } else if (args[i] == "--version") {
      options.action = PlotOptions::Action::kVersion;
    } else {
      usage_error("unknown argument '" + args[i] + "'");
    }
  }
  // Runs after the loop because the format depends on both --format and --out, which may come in
  // either order.
  set_format(options, asked);
  return options;
}

}  // namespace plot
