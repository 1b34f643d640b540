// Parsing the command line of quorvantelis-pairs.
#include "pairs/command_line.h"

#include <set>
#include <string_view>

#include "pairs/matrix_chart.h"
#include "prepare/lag_options.h"
#include "prepare/option_reading.h"

namespace pairs {
namespace {

using prepare::OptionValue;

// Turns the arguments into a PairsOptions and refuses combinations that the run could not carry
// out. The options special to this command come from kRules and the shared ones from prepare's
// sample rules; both fill the same object, since PairsOptions extends PrepareOptions. Single
// values are checked as they are read, while rules that involve several options wait for
// check_complete, which needs the whole command line. That second check is passed over for --help
// and --version.
constexpr std::string_view kProgram = "quorvantelis-pairs";
// The parameter file's five columns, as for quorvantelis-prepare.
constexpr int kMostInRecord = 99999;
// As quorvantelis --threads.
constexpr int kMostThreads = 1024;

using Rule = prepare::OptionRule<PairsOptions>;

// Each rule holds the option's name, whether a value follows it, and the function that stores it.
// Options marked false ignore the value argument and just set a flag. The lambdas capture nothing
// and write only through the reference they are given, so defaults stay in PairsOptions.
const Rule kRules[] = {
    {"--series", true, [](PairsOptions& o, const OptionValue& v) { o.series_names = v.names(); }},
    {"--numsim", true,
     [](PairsOptions& o, const OptionValue& v) { o.numsim = v.whole_number(0, kMostInRecord); }},
    {"--threads", true,
     [](PairsOptions& o, const OptionValue& v) { o.threads = v.whole_number(1, kMostThreads); }},
    {"--reports", false, [](PairsOptions& o, const OptionValue&) { o.reports = true; }},
    {"--adjust", true,
     [](PairsOptions& o, const OptionValue& v) {
       // An unknown name must end in v.fail, which has to throw: the line after it dereferences
       // `method` without a further test.
       const std::optional<Adjustment> method = adjustment_named(v.text());
       if (!method) {
         v.fail("--adjust takes bh, holm, bonferroni or none, not " +
                prepare::quoted_argument(v.text()));
       }
       o.adjust = *method;
     }},
    {"--statistic", true, [](PairsOptions& o, const OptionValue& v) { o.statistic = v.text(); }},
    {"--resume", false, [](PairsOptions& o, const OptionValue&) { o.resume = true; }},
};

// Checks what no single option can tell. `given` holds the names of the options that were present,
// which is how a missing --lags is found whatever value its field has. Each failure throws, so the
// first broken rule is the one reported, and later checks may rely on the earlier ones.
void check_complete(const PairsOptions& options, const std::set<std::string>& given) {
  auto fail = [](const std::string& what) { prepare::usage_error(kProgram, what); };
  if (options.series.empty()) fail("no series file given");
  if (!given.contains("--lags")) fail("--lags is required");
  prepare::check_lag_options(options, given, kProgram);
  // Only a size of one is wrong here: an empty list means that --series was not given and the
  // numeric columns are taken instead.
  if (options.series_names.size() == 1) fail("--series needs two series at least, to pair them");
  if (options.numsim == 0 && options.reports) {
    fail("--reports needs generated samples: --numsim 0 writes no report");
  }
  // The name is checked before its fit with --numsim, so a misspelt statistic gets the list of
  // valid names. With --numsim 0, F_tau_max passes this check and is stopped by the next one,
  // while usual_F passes both.
  if (!is_summary_statistic(options.statistic)) {
    fail(
        "--statistic takes the name of a statistic every sample has: usual_F, F_tau_mean, "
        "F_tau_min, F_tau_q05 .. F_tau_q95, F_tau_max or MSE_F_5 .. MSE_F_100, not " +
        prepare::quoted_argument(options.statistic));
  }
  if (options.numsim == 0 && options.statistic != "usual_F") {
    fail("--numsim 0 forms the usual F alone: --statistic " + options.statistic +
         " needs generated samples");
  }
}

}  // namespace

// The limits and defaults quoted in this text are written by hand. The 99999 of --numsim is
// kMostInRecord, and the defaults bh and usual_F are the initialisers in PairsOptions, so a change
// there has to be repeated here. The exit statuses likewise follow what exit_status returns.
const char* const kUsage =
    "usage: quorvantelis-pairs SERIES.csv --lags P [--series NAME,NAME[,NAME...]]\n"
    "         [--max-lags M] [--cause-lags Q] [--augment D] [--exog NAME[,NAME...]]\n"
    "         [--no-constant] [--date COLUMN] [--from LABEL] [--to LABEL]\n"
    "         [--frequency F] [--log NAMES] [--diff NAMES] [--log-diff NAMES]\n"
    "         [--pct NAMES] [--transform all=KIND] [--missing omit]\n"
    "         [--window LENGTH] [--numsim N] [--wild]\n"
    "         [--seed S] [--mindf M] [--lags-from-draws] [--precision P] [--threads N]\n"
    "         [--out DIR] [--force] [--reports] [--adjust METHOD] [--statistic NAME]\n"
    "         [--resume]\n"
    "       quorvantelis-pairs --help | --version\n"
    "\n"
    "Tests Granger causality for every ordered pair (dependent, cause) of the\n"
    "series in SERIES.csv, each pair exactly as quorvantelis-prepare with the\n"
    "same options followed by quorvantelis tests it, and writes into DIR\n"
    "pairs_results.csv (every statistic of every pair, with p-values adjusted\n"
    "for the number of pairs), pairs_summary.csv (a row per pair) and\n"
    "pairs_matrix.svg (the pairs as a matrix of adjusted p-values).\n"
    "\n"
    "  --series NAMES     the series to pair (default: every numeric column but\n"
    "                     --date and --exog)\n"
    "  --lags P           lags of the dependent variable (0 to 39), or aic, bic\n"
    "                     or hq: each pair takes the order 1 to M that the\n"
    "                     criterion chooses for it\n"
    "  --max-lags M       the largest order --lags aic|bic|hq compares (1 to 39)\n"
    "  --cause-lags Q     lags of the causing series (default P)\n"
    "  --augment D        D further lags of both series of every pair, kept in\n"
    "                     both models and never tested (Toda and Yamamoto 1995)\n"
    "  --exog NAMES       further regressors of every pair, not lagged, never paired\n"
    "  --no-constant      leave out the constant\n"
    "  --date COLUMN      label the periods by COLUMN (default: row numbers)\n"
    "  --from LABEL       first period of the regressions (default: the first\n"
    "                     with every lag)\n"
    "  --to LABEL         last period of the regressions (default: the last)\n"
    "  --frequency F      decimal-year labels have F (12, 4 or 1) periods a year\n"
    "                     (default: from their spacing)\n"
    "  --log NAMES        the logs of these series\n"
    "  --diff NAMES       their first differences\n"
    "  --log-diff NAMES   the differences of their logs\n"
    "  --pct NAMES        100 times the differences of their logs\n"
    "  --transform all=KIND  KIND (log, diff, log-diff or pct) of every series\n"
    "                     paired and every --exog; each transform applies to the\n"
    "                     whole series as read, before --from and --to\n"
    "  --missing omit     leave out the periods with a missing value (default:\n"
    "                     stop at the first)\n"
    "  --window LENGTH    rolling windows of LENGTH periods (default: none)\n"
    "  --numsim N         bootstrap samples, 0 to 99999 (default 999); 0 forms\n"
    "                     the usual F alone, judged by F theory: the fast screen\n"
    "  --wild             wild bootstrap (default: ordinary)\n"
    "  --seed S           seed of every pair, 1 to 99999 (default 12345)\n"
    "  --mindf M          least degrees of freedom in each part of a split\n"
    "                     (default 10, less when the sample or window is short)\n"
    "  --lags-from-draws  generated samples start their lags from bootstrap\n"
    "                     draws (default: from the data)\n"
    "  --precision P      single (default) or double: the arithmetic of every\n"
    "                     pair's test\n"
    "  --threads N        run on N threads (default: every CPU the process may use)\n"
    "  --out DIR          write into DIR (default: the working folder)\n"
    "  --force            replace the outputs of an earlier run there\n"
    "  --reports          also keep each pair's inputs, report, window file and\n"
    "                     results table in DIR/pairs/DEPENDENT__CAUSE/\n"
    "  --adjust METHOD    bh (default), holm, bonferroni or none, across the pairs\n"
    "                     for each statistic and window\n"
    "  --statistic NAME   the statistic the matrix shows (default usual_F)\n"
    "  --resume           continue a stopped run after its last finished pair\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "Exit status: 0 finished, 2 a usage or input error or a folder in use, 3 an\n"
    "output that cannot be written, 4 out of memory, 128+N stopped by signal N.\n";

// The build has to define the macro as a string literal. The extern declaration in the header
// gives this constant external linkage; without it a const pointer at namespace scope would be
// private to this file and main could not link to it.
const char* const kVersion = QUORVANTELIS_VERSION;

PairsOptions parse_command_line(int argc, const char* const* argv) {
  PairsOptions options;
  // The two rule sets are read in one pass, so options of both kinds may be mixed in any order on
  // the command line.
  const std::set<std::string> given =
      prepare::read_arguments<PairsOptions, prepare::PrepareOptions>(
          argc, argv, kRules, prepare::sample_option_rules(), kProgram, options);
  // A request for help or the version has to work without a series file or --lags, so completeness
  // is asked only of a real run.
  if (options.action == PairsOptions::Action::kPrepare) check_complete(options, given);
  return options;
}

}  // namespace pairs
