// Parsing the command line.
#include "prepare/command_line.h"

#include <charconv>
#include <set>
#include <string_view>

#include "prepare/prepare_error.h"
#include "prepare/shown_text.h"

namespace prepare {
namespace {

// Highest value of a count the parameter file holds in its five columns.
constexpr int kMostInRecord = 99999;
// More lags than this leave more regressors than the program takes.
constexpr int kMostLags = 39;

[[noreturn]] void usage_error(const std::string& what) {
  throw PrepareError(what + " (see quorvantelis-prepare --help)");
}

int whole_number(const std::string& option, std::string_view text, int least, int most) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (result.ec != std::errc() || result.ptr != end || text.empty() || value < least ||
      value > most) {
    usage_error(option + " takes a whole number from " + std::to_string(least) + " to " +
                std::to_string(most) + ", not " + quoted_text(text));
  }
  return value;
}

std::string text_value(const std::string& option, std::string_view text) {
  if (text.empty()) usage_error(option + " needs a non-empty value");
  return std::string(text);
}

std::vector<std::string> name_list(const std::string& option, std::string_view text) {
  std::vector<std::string> names;
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view name = text.substr(0, comma);
    if (name.empty()) usage_error(option + " has an empty name in " + quoted_text(text));
    names.emplace_back(name);
    if (comma == std::string_view::npos) return names;
    text.remove_prefix(comma + 1);
  }
}

using Apply = void (*)(PrepareOptions&, const std::string& option, std::string_view value);

struct OptionRule {
  const char* name;
  bool takes_value;
  Apply apply;
};

// Captureless lambdas: the table stays a constant of function pointers.
const OptionRule kRules[] = {
    {"--dependent", true,
     [](PrepareOptions& o, const std::string& opt, std::string_view v) {
       o.dependent = text_value(opt, v);
     }},
    {"--cause", true,
     [](PrepareOptions& o, const std::string& opt, std::string_view v) {
       o.causes = name_list(opt, v);
     }},
    {"--lags", true,
     [](PrepareOptions& o, const std::string& opt, std::string_view v) {
       o.lags = whole_number(opt, v, 0, kMostLags);
     }},
    {"--cause-lags", true,
     [](PrepareOptions& o, const std::string& opt, std::string_view v) {
       o.cause_lags = whole_number(opt, v, 1, kMostLags);
     }},
    {"--exog", true,
     [](PrepareOptions& o, const std::string& opt, std::string_view v) {
       o.exog = name_list(opt, v);
     }},
    {"--no-constant", false,
     [](PrepareOptions& o, const std::string&, std::string_view) { o.constant = false; }},
    {"--date", true,
     [](PrepareOptions& o, const std::string& opt, std::string_view v) {
       o.date = text_value(opt, v);
     }},
    {"--from", true,
     [](PrepareOptions& o, const std::string& opt, std::string_view v) {
       o.from = text_value(opt, v);
     }},
    {"--to", true,
     [](PrepareOptions& o, const std::string& opt, std::string_view v) {
       o.to = text_value(opt, v);
     }},
    {"--window", true,
     [](PrepareOptions& o, const std::string& opt, std::string_view v) {
       o.window = whole_number(opt, v, 1, kMostInRecord);
     }},
    {"--numsim", true,
     [](PrepareOptions& o, const std::string& opt, std::string_view v) {
       o.numsim = whole_number(opt, v, 1, kMostInRecord);
     }},
    {"--wild", false,
     [](PrepareOptions& o, const std::string&, std::string_view) { o.wild = true; }},
    {"--seed", true,
     [](PrepareOptions& o, const std::string& opt, std::string_view v) {
       o.seed = whole_number(opt, v, 1, kMostInRecord);
     }},
    {"--mindf", true,
     [](PrepareOptions& o, const std::string& opt, std::string_view v) {
       o.mindf = whole_number(opt, v, 0, kMostInRecord);
     }},
    {"--lags-from-draws", false,
     [](PrepareOptions& o, const std::string&, std::string_view) { o.lags_from_draws = true; }},
    {"--out", true,
     [](PrepareOptions& o, const std::string& opt, std::string_view v) {
       o.out = text_value(opt, v);
     }},
    {"--force", false,
     [](PrepareOptions& o, const std::string&, std::string_view) { o.force = true; }},
};

const OptionRule* find_rule(std::string_view name) {
  for (const OptionRule& rule : kRules) {
    if (name == rule.name) return &rule;
  }
  return nullptr;
}

void check_complete(const PrepareOptions& options, const std::set<std::string>& given) {
  if (options.series.empty()) usage_error("no series file given");
  for (const char* required : {"--dependent", "--cause", "--lags"}) {
    if (!given.contains(required)) usage_error(std::string(required) + " is required");
  }
  if (options.cause_lag_count() < 1) {
    usage_error("--lags 0 needs --cause-lags 1 or more: the causing series need a lag");
  }
}

}  // namespace

const char* const kUsage =
    "usage: quorvantelis-prepare SERIES.csv --dependent NAME --cause NAME[,NAME...] --lags P\n"
    "         [--cause-lags Q] [--exog NAME[,NAME...]] [--no-constant] [--date COLUMN]\n"
    "         [--from LABEL] [--to LABEL] [--window LENGTH] [--numsim N] [--wild]\n"
    "         [--seed S] [--mindf M] [--lags-from-draws] [--out DIR] [--force]\n"
    "       quorvantelis-prepare --help | --version\n"
    "\n"
    "Builds quorvantelis.inp and quorvantelis_data.csv, the inputs of quorvantelis,\n"
    "from the series in SERIES.csv (a CSV file with a header row of names),\n"
    "quorvantelis_periods.csv, the label of every period, and\n"
    "quorvantelis_names.csv, the series and lag behind each name of the data file.\n"
    "\n"
    "  --dependent NAME   the dependent variable\n"
    "  --cause NAMES      the causing series, separated by commas\n"
    "  --lags P           lags of the dependent variable (0 to 39)\n"
    "  --cause-lags Q     lags of each causing series (default P)\n"
    "  --exog NAMES       further regressors, not lagged\n"
    "  --no-constant      leave out the constant\n"
    "  --date COLUMN      label the periods by COLUMN (default: row numbers)\n"
    "  --from LABEL       first period of the regression (default: the first\n"
    "                     with every lag)\n"
    "  --to LABEL         last period of the regression (default: the last)\n"
    "  --window LENGTH    rolling windows of LENGTH periods (default: none)\n"
    "  --numsim N         bootstrap samples, 1 to 99999 (default 999)\n"
    "  --wild             wild bootstrap (default: ordinary)\n"
    "  --seed S           seed, 1 to 99999 (default 12345)\n"
    "  --mindf M          least degrees of freedom in each part of a split\n"
    "                     (default 10, less when the sample or window is short)\n"
    "  --lags-from-draws  generated samples start their lags from bootstrap\n"
    "                     draws (default: from the data)\n"
    "  --out DIR          write into DIR (default: the working folder)\n"
    "  --force            overwrite the files already there\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "Exit status: 0 files written, 2 a usage or input error or a folder in use\n"
    "by a run, 3 a file that cannot be written, 4 out of memory.\n";

const char* const kVersion = QUORVANTELIS_VERSION;

PrepareOptions parse_command_line(int argc, const char* const* argv) {
  PrepareOptions options;
  std::set<std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "--version") {
      options.action =
          arg == "--help" ? PrepareOptions::Action::kHelp : PrepareOptions::Action::kVersion;
      return options;
    }
    if (!arg.starts_with("-") || arg == "-") {
      if (!options.series.empty()) usage_error("a second series file " + quoted_text(arg));
      options.series = arg;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name(arg.substr(0, equals));
    const OptionRule* rule = find_rule(name);
    if (rule == nullptr) usage_error("unknown option " + quoted_text(arg));
    if (!given.insert(name).second) usage_error(name + " is given twice");
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!rule->takes_value) usage_error(name + " takes no value");
      value = arg.substr(equals + 1);
    } else if (rule->takes_value) {
      if (i + 1 == argc) usage_error(name + " needs a value");
      value = argv[++i];
    }
    rule->apply(options, name, value);
  }
  check_complete(options, given);
  return options;
}

}  // namespace prepare
