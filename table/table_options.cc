// Parsing the command line of quorvantelis-table.
#include "table/table_options.h"

#include <optional>
#include <string_view>

#include "files/statistic_names.h"

namespace table {
namespace {

// Turns the argument list into a TableOptions. The parser first offers each argument to
// take_value_option, which finds its value and hands both to set_option for checking and storing;
// what it declines must be one of the three flags. Every refusal goes through usage_error, so a
// caller has one exception type to catch. This list fills the statistics before parsing starts,
// and --statistics replaces it whole rather than adding to it.
const std::vector<std::string> kDefaultStatistics = {"usual_F",  "F_tau_mean", "F_tau_q50",
                                                     "MSE_F_5",  "MSE_F_10",   "MSE_F_20",
                                                     "MSE_F_40", "MSE_F_100"};

// Being noreturn lets format_named end without a return and lets statistics_list dereference its
// optional after the check.
[[noreturn]] void usage_error(const std::string& what) {
  throw UsageError(what + " (see quorvantelis-table --help)");
}

std::vector<std::string> statistics_list(const std::string& list) {
  std::optional<std::vector<std::string>> names = files::statistic_names(list);
  if (!names) usage_error("--statistics takes names separated by commas, not '" + list + "'");
  // The dereferenced optional is an lvalue, so without the move the vector would be copied.
  return std::move(*names);
}

void set_option(TableOptions& options, std::string_view name, const std::string& value) {
  // Catches both `--out=` and an empty argument after the option. An empty folder or out stands
  // for the default in TableOptions, so an empty value would otherwise pass unnoticed.
  if (value.empty()) usage_error(std::string(name) + " needs a value, not an empty one");
  if (name == "-C") {
    options.folder = value;
  } else if (name == "--format") {
    options.format = format_named(value);
  } else if (name == "--statistics") {
    options.statistics = statistics_list(value);
  } else {
    // Reached for --out alone, as the name comes from kValueOptions and the other three are
    // handled above. A name added to that list needs its own branch here.
    options.out = value;
  }
}

constexpr std::string_view kValueOptions[] = {"-C", "--format", "--statistics", "--out"};

// Takes the option at args[i] with its value, moving i past what it used;
// false when args[i] is no option with a value.
bool take_value_option(TableOptions& options, const std::vector<std::string>& args,
                       std::size_t& i) {
  const std::string_view arg = args[i];
  for (const std::string_view name : kValueOptions) {
    if (arg == name) {
      if (i + 1 == args.size()) usage_error(std::string(name) + " needs a value");
      // The next argument is the value whatever it looks like, even with a leading dash. The
      // increment leaves i on the value, and the parser's loop then steps past it.
      set_option(options, name, args[++i]);
      return true;
    }
    // The '=' must follow the name directly: `--format=csv` leaves `=csv` and yields `csv`, while
    // `--formats` leaves `s` and does not match. `-C=DIR` is left to be refused as unknown.
    if (name != "-C" && arg.starts_with(name) && arg.substr(name.size()).starts_with('=')) {
      set_option(options, name, std::string(arg.substr(name.size() + 1)));
      return true;
    }
  }
  return false;
}

}  // namespace

Format format_named(const std::string& name) {
  if (name == "csv") return Format::kCsv;
  if (name == "markdown") return Format::kMarkdown;
  if (name == "latex") return Format::kLatex;
  usage_error("--format takes csv, markdown or latex, not '" + name + "'");
}

const char* const kTableUsage =
    "usage: quorvantelis-table [-C DIR] [--format F] [--statistics LIST] [--full-sample]\n"
    "                          [--out FILE]\n"
    "       quorvantelis-table --help | --version\n"
    "\n"
    "Writes the results of a quorvantelis run as a table for a paper: a row for\n"
    "the full sample and one per rolling window, each statistic with its\n"
    "bootstrap p-value (and the usual F with its F-distribution p-value too),\n"
    "under a header that states the null hypothesis, the lags, the sample, the\n"
    "bootstrap and the windows. It reads quorvantelis_results.csv and\n"
    "quorvantelis.inp, and quorvantelis_names.csv and quorvantelis_periods.csv\n"
    "when they are there.\n"
    "\n"
    "  -C DIR             read the run's files in folder DIR (and write FILE there)\n"
    "  --format F         csv (the header on # lines), markdown (a caption line)\n"
    "                     or latex (a table with a caption; a longtable, which\n"
    "                     needs \\usepackage{longtable}, above 40 rows)\n"
    "                     (default csv)\n"
    "  --statistics LIST  statistics separated by commas (default\n"
    "                     usual_F,F_tau_mean,F_tau_q50,MSE_F_5,...,MSE_F_100)\n"
    "  --full-sample      the full sample's row alone, without the windows'\n"
    "  --out FILE         write the table to FILE (default standard output)\n"
    "  --help             show this text\n"
    "  --version          show the program's version\n"
    "\n"
    "Exit status: 0 done, 2 input or usage error, 3 output that cannot be\n"
    "written.\n";

TableOptions::TableOptions() : statistics(kDefaultStatistics) {}

TableOptions parse_table_command_line(const std::vector<std::string>& args) {
  TableOptions options;
  // Parsing goes on after --help or --version, so a later bad argument still throws. When an
  // option is repeated, or both actions are given, the last one wins.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (take_value_option(options, args, i)) continue;
    if (args[i] == "--help") {
      options.action = TableOptions::Action::kHelp;
    } else if (args[i] == "--version") {
      options.action = TableOptions::Action::kVersion;
    } else if (args[i] == "--full-sample") {
      options.full_sample = true;
    } else {
      usage_error("unknown argument '" + args[i] + "'");
    }
  }
  return options;
}

}  // namespace table
