// Parsing the command line.
#include "prepare/command_line.h"

#include <set>
#include <string_view>

#include "files/precision_name.h"
#include "prepare/lag_options.h"
#include "prepare/option_reading.h"

namespace prepare {
namespace {

// Highest value of a count the parameter file holds in its five columns.
constexpr int kMostInRecord = 99999;

// Handed to usage_error, check_lag_options and read_arguments alike, so all three are given the
// same program name.
constexpr std::string_view kProgram = "quorvantelis-prepare";

// Binds kProgram so that callers here pass only the message. The call must stay qualified: inside
// this unnamed namespace a plain usage_error would find this one-argument function first and hide
// the two-argument one. As it never returns, check_complete needs no return after calling it.
[[noreturn]] void usage_error(const std::string& what) { prepare::usage_error(kProgram, what); }

using Rule = OptionRule<PrepareOptions>;

// Nothing is returned after v.fail, so this counts on fail not coming back; the same holds for the
// other readers below that end a bad value with it.
numeric::Precision precision(const OptionValue& v) {
  const std::string text = v.text();
  if (const auto named = files::precision_named(text)) return *named;
  v.fail(v.option() + " takes single or double, not " + quoted_argument(text));
}

// The kind is a template argument so that each instantiation has the plain two-parameter form the
// rule table takes, with one body serving --log, --diff, --log-diff and --pct.
template <Transform kind>
void named_transform(PrepareOptions& o, const OptionValue& v) {
  // Appends rather than replaces, so --log a --diff b leaves two entries. The option's own
  // spelling is kept beside the names and the kind. Whether a series is listed under two kinds is
  // not checked at this point.
  o.transforms.named.push_back({v.option(), v.names(), kind});
}

// Accepts one value of the form all=KIND. A missing prefix and an unknown kind both end as an
// empty optional and so share one message.
void transform_all(PrepareOptions& o, const OptionValue& v) {
  const std::string text = v.text();
  // The prefix test comes first because substr(4) throws on a text shorter than four characters.
  // For all=log-diff the part looked up is log-diff.
  const auto kind = text.starts_with("all=") ? transform_named(text.substr(4)) : std::nullopt;
  if (!kind)
    v.fail(v.option() + " takes all=log, all=diff, all=log-diff or all=pct, not " +
           quoted_argument(text));
  o.transforms.all = kind;
}

// The result is 1, 4 or 12 and never 0, which PrepareOptions keeps for "take it from the labels'
// spacing".
int frequency(const OptionValue& v) {
  const int f = v.whole_number(1, 12);
  // The range alone is not enough: 6 lies between 1 and 12 but is refused here.
  if (f != 1 && f != 4 && f != 12)
    v.fail(v.option() + " takes 12, 4 or 1, not " + std::to_string(f));
  return f;
}

// Turns the word into the flag: omit gives true, and stop gives false, which is also the default,
// so --missing stop merely spells the default out.
bool omit_missing(const OptionValue& v) {
  const std::string text = v.text();
  if (text != "omit" && text != "stop") {
    v.fail(v.option() + " takes omit or stop, not " + quoted_argument(text));
  }
  return text == "omit";
}

// The options of the preparation alone.
const Rule kOwnRules[] = {
    {"--dependent", true, [](PrepareOptions& o, const OptionValue& v) { o.dependent = v.text(); }},
    {"--cause", true, [](PrepareOptions& o, const OptionValue& v) { o.causes = v.names(); }},
    {"--numsim", true,
     [](PrepareOptions& o, const OptionValue& v) { o.numsim = v.whole_number(1, kMostInRecord); }},
};

// Kept apart from kOwnRules because sample_option_rules hands this table to other tools, so a rule
// added or changed here changes their command lines too. The second field is true where the
// handler uses a value and false for the bare switches such as --wild. Range checks sit in the
// handlers, one option at a time; what depends on several options waits for check_complete, since
// they may come in any order. Note that --mindf may be 0, while the other counts start at 1.
const Rule kSampleRules[] = {
    {"--lags", true, [](PrepareOptions& o, const OptionValue& v) { read_lags(o, v); }},
    {"--max-lags", true,
     [](PrepareOptions& o, const OptionValue& v) { o.max_lags = v.whole_number(1, kMostLags); }},
    {"--augment", true,
     [](PrepareOptions& o, const OptionValue& v) { o.augment = v.whole_number(1, kMostLags); }},
    {"--cause-lags", true,
     [](PrepareOptions& o, const OptionValue& v) { o.cause_lags = v.whole_number(1, kMostLags); }},
    {"--exog", true, [](PrepareOptions& o, const OptionValue& v) { o.exog = v.names(); }},
    {"--no-constant", false, [](PrepareOptions& o, const OptionValue&) { o.constant = false; }},
    {"--date", true, [](PrepareOptions& o, const OptionValue& v) { o.date = v.text(); }},
    {"--from", true, [](PrepareOptions& o, const OptionValue& v) { o.from = v.text(); }},
    {"--to", true, [](PrepareOptions& o, const OptionValue& v) { o.to = v.text(); }},
    {"--frequency", true,
     [](PrepareOptions& o, const OptionValue& v) { o.frequency = frequency(v); }},
    {"--log", true, named_transform<Transform::kLog>},
    {"--diff", true, named_transform<Transform::kDiff>},
    {"--log-diff", true, named_transform<Transform::kLogDiff>},
    {"--pct", true, named_transform<Transform::kPct>},
    {"--transform", true, transform_all},
    {"--missing", true,
     [](PrepareOptions& o, const OptionValue& v) { o.omit_missing = omit_missing(v); }},
    {"--window", true,
     [](PrepareOptions& o, const OptionValue& v) { o.window = v.whole_number(1, kMostInRecord); }},
    {"--wild", false, [](PrepareOptions& o, const OptionValue&) { o.wild = true; }},
    {"--seed", true,
     [](PrepareOptions& o, const OptionValue& v) { o.seed = v.whole_number(1, kMostInRecord); }},
    {"--mindf", true,
     [](PrepareOptions& o, const OptionValue& v) { o.mindf = v.whole_number(0, kMostInRecord); }},
    {"--lags-from-draws", false,
     [](PrepareOptions& o, const OptionValue&) { o.lags_from_draws = true; }},
    {"--precision", true,
     [](PrepareOptions& o, const OptionValue& v) { o.precision = precision(v); }},
    {"--out", true, [](PrepareOptions& o, const OptionValue& v) { o.out = v.text(); }},
    {"--force", false, [](PrepareOptions& o, const OptionValue&) { o.force = true; }},
};

// Runs after the whole command line is read. Required options are looked up in `given`, not judged
// by their values, because a default can equal a legal value: lags is 0 both when --lags is absent
// and after --lags 0. The first thing lacking is the one reported.
void check_complete(const PrepareOptions& options, const std::set<std::string>& given) {
  if (options.series.empty()) usage_error("no series file given");
  for (const char* required : {"--dependent", "--cause", "--lags"}) {
    if (!given.contains(required)) usage_error(std::string(required) + " is required");
  }
  // Comes last, so it can rely on --lags having been given.
  check_lag_options(options, given, kProgram);
}

}  // namespace

// The limits and defaults are typed into the text, not built from constants: 999, 12345 and 10
// repeat kDefaultNumsim, kDefaultSeed and kDefaultMindf, and 99999 repeats kMostInRecord. Change
// them together, and add a line here for each new rule.
const char* const kUsage =
    "usage: quorvantelis-prepare SERIES.csv --dependent NAME --cause NAME[,NAME...] --lags P\n"
    "         [--max-lags M] [--cause-lags Q] [--augment D] [--exog NAME[,NAME...]]\n"
    "         [--no-constant] [--date COLUMN] [--from LABEL] [--to LABEL]\n"
    "         [--frequency F] [--log NAMES] [--diff NAMES] [--log-diff NAMES]\n"
    "         [--pct NAMES] [--transform all=KIND] [--missing omit]\n"
    "         [--window LENGTH] [--numsim N] [--wild]\n"
    "         [--seed S] [--mindf M] [--lags-from-draws] [--precision P] [--out DIR]\n"
    "         [--force]\n"
    "       quorvantelis-prepare --help | --version\n"
    "\n"
    "Builds quorvantelis.inp and quorvantelis_data.csv, the inputs of quorvantelis,\n"
    "from the series in SERIES.csv (a CSV file with a header row of names),\n"
    "quorvantelis_periods.csv, the label of every period, and\n"
    "quorvantelis_names.csv, the series and lag behind each name of the data file.\n"
    "\n"
    "  --dependent NAME   the dependent variable\n"
    "  --cause NAMES      the causing series, separated by commas\n"
    "  --lags P           lags of the dependent variable (0 to 39), or aic, bic or\n"
    "                     hq: the order 1 to M with the smallest criterion, every\n"
    "                     order fitted on the periods the largest leaves; the\n"
    "                     table goes to the console and quorvantelis_lag_selection.csv\n"
    "  --max-lags M       the largest order --lags aic|bic|hq compares (1 to 39)\n"
    "  --cause-lags Q     lags of each causing series (default P)\n"
    "  --augment D        lags P+1 to P+D of the dependent and Q+1 to Q+D of each\n"
    "                     causing series in both models, never tested: lag\n"
    "                     augmentation for series that may be integrated (Toda,\n"
    "                     H. Y. and Yamamoto, T. (1995), \"Statistical inference in\n"
    "                     vector autoregressions with possibly integrated\n"
    "                     processes\", Journal of Econometrics 66, 225-250)\n"
    "  --exog NAMES       further regressors, not lagged\n"
    "  --no-constant      leave out the constant\n"
    "  --date COLUMN      label the periods by COLUMN (default: row numbers)\n"
    "  --from LABEL       first period of the regression (default: the first\n"
    "                     with every lag)\n"
    "  --to LABEL         last period of the regression (default: the last)\n"
    "  --frequency F      decimal-year labels have F (12, 4 or 1) periods a year\n"
    "                     (default: from their spacing)\n"
    "  --log NAMES        the logs of these series\n"
    "  --diff NAMES       their first differences\n"
    "  --log-diff NAMES   the differences of their logs\n"
    "  --pct NAMES        100 times the differences of their logs\n"
    "  --transform all=KIND  KIND (log, diff, log-diff or pct) of every series used;\n"
    "                     each transform applies to the whole series as read,\n"
    "                     before --from and --to\n"
    "  --missing omit     leave out the periods with a missing value (default:\n"
    "                     stop at the first)\n"
    "  --window LENGTH    rolling windows of LENGTH periods (default: none)\n"
    "  --numsim N         bootstrap samples, 1 to 99999 (default 999)\n"
    "  --wild             wild bootstrap (default: ordinary)\n"
    "  --seed S           seed, 1 to 99999 (default 12345)\n"
    "  --mindf M          least degrees of freedom in each part of a split\n"
    "                     (default 10, less when the sample or window is short)\n"
    "  --lags-from-draws  generated samples start their lags from bootstrap\n"
    "                     draws (default: from the data)\n"
    "  --precision P      the runs compute in single (the default) or double\n"
    "                     precision: double writes quorvantelis.options for them\n"
    "  --out DIR          write into DIR (default: the working folder)\n"
    "  --force            overwrite the files already there\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "Exit status: 0 files written, 2 a usage or input error or a folder in use\n"
    "by a run, 3 a file that cannot be written, 4 out of memory.\n";

// The macro must expand to a string when this file is compiled; without it the file does not
// build.
const char* const kVersion = QUORVANTELIS_VERSION;

// A view of an array that lasts as long as the program, so nothing is copied and callers may hold
// on to it.
std::span<const OptionRule<PrepareOptions>> sample_option_rules() { return kSampleRules; }

// Starts from the defaults in PrepareOptions, which the handlers then overwrite, so an option not
// given keeps its default.
PrepareOptions parse_command_line(int argc, const char* const* argv) {
  PrepareOptions options;
  const std::set<std::string> given = read_arguments<PrepareOptions, PrepareOptions>(
      argc, argv, kOwnRules, kSampleRules, kProgram, options);
  // --help and --version end the reading early, with the required options perhaps not seen;
  // checking them would turn a bare --help into "no series file given".
  if (options.action == PrepareOptions::Action::kPrepare) check_complete(options, given);
  return options;
}

}  // namespace prepare
