// Filling the parameter records and checking them against the program's rules.
#include "prepare/run_parameters.h"

#include <algorithm>
#include <string>

#include "numeric/dimensions.h"
#include "prepare/prepare_error.h"

namespace prepare {
namespace {

// The most regressors a design may have.
constexpr int kMostRegressors = numeric::kMaxColumns - 1;

// The largest mindf that leaves a split point in `length` periods.
int largest_mindf(int length, int numreg) { return length / 2 - numreg; }

// Shared by the messages for the sample and for a window: numreg 5 and mindf 10 give "at least 2
// (numreg + mindf) = 30".
std::string split_rule(int numreg, int mindf) {
  return "at least 2 (numreg + mindf) = " + std::to_string(2 * (numreg + mindf)) + " (numreg " +
         std::to_string(numreg) + ", mindf " + std::to_string(mindf) + ")";
}

// The limits that do not depend on mindf, checked before one is chosen. A window as long as the
// sample is accepted; one period more is refused.
void check_size(const Design& design, int n, const PrepareOptions& options) {
  if (n > numeric::kMaxObservations) {
    throw PrepareError(
        "the sample has " + std::to_string(n) + " periods, the program takes at most " +
        std::to_string(numeric::kMaxObservations) + ": narrow it with --from and --to");
  }
  if (design.numreg() > kMostRegressors) {
    throw PrepareError(
        "--lags " + std::to_string(options.lags) +
        (options.augment > 0 ? ", --augment " + std::to_string(options.augment) : "") +
        " and --cause-lags " + std::to_string(options.cause_lag_count()) + " make " +
        std::to_string(design.numreg()) + " regressors, the program takes at most " +
        std::to_string(kMostRegressors));
  }
  if (options.window && *options.window > n) {
    throw PrepareError("--window " + std::to_string(*options.window) + " is longer than the " +
                       std::to_string(n) + " periods of the sample");
  }
}

// A given --mindf is returned as it is, and check_split_points() refuses it if it is too large.
// Otherwise the default is lowered to fit the sample and the window: 40 periods with 18 regressors
// allow at most 40 / 2 - 18 = 2. With 30 periods that gives -3, which is raised to 1; the sample
// is then refused, since 30 is below 2 (18 + 1) = 38.
int chosen_mindf(const Design& design, int n, const PrepareOptions& options) {
  if (options.mindf) return *options.mindf;
  int mindf = std::min(kDefaultMindf, largest_mindf(n, design.numreg()));
  if (options.window) mindf = std::min(mindf, largest_mindf(*options.window, design.numreg()));
  return std::max(mindf, 1);
}

// The option to name when the sample is too short: --mindf when it was given.
std::string sample_too_short(int n, const PrepareOptions& options, const std::string& rule) {
  const std::string periods = std::to_string(n) + " periods";
  if (options.mindf) {
    return "--mindf " + std::to_string(*options.mindf) + " leaves no split point in the " +
           periods + " of the sample: n must be " + rule;
  }
  return "the sample's " + periods + " leave no split point: n must be " + rule +
         " (see --lags, --from and --to)";
}

void check_split_points(const files::RunParameters& p, const PrepareOptions& options) {
  // At exactly this length one split point is left. With numreg 5 and mindf 10, n = 30 gives
  // taumin = taumax = 15; n = 29 would give taumax 14 and nsplit 0.
  const int least = 2 * (p.numreg + p.mindf);
  if (p.n < least)
    throw PrepareError(sample_too_short(p.n, options, split_rule(p.numreg, p.mindf)));
  if (options.window && *options.window < least) {
    throw PrepareError("--window " + std::to_string(*options.window) +
                       " leaves no split point in a window: it must be " +
                       split_rule(p.numreg, p.mindf));
  }
}

}  // namespace

// The order matters: mindf needs the size checks done, the split points need numreg and mindf, and
// the last check reads the filled record.
files::RunParameters run_parameters(const Design& design, int n, const PrepareOptions& options) {
  check_size(design, n, options);
  files::RunParameters p;
  p.n = n;
  p.numvarreadin = design.numvarreadin;
  p.numlag = design.numlag;
  p.numcause = design.numcause;
  p.numsim = options.numsim;
  p.numsimprint = 0;
  // A sample shorter than kDataShown shows just the rows it has.
  p.numdataprint = std::min(kDataShown, n);
  p.iwild = options.wild ? 1 : 0;
  p.mindf = chosen_mindf(design, n, options);
  p.iseed = options.seed;
  p.ilagdep = options.lags_from_draws ? 0 : 1;
  // Without --window the length is one more than the sample, a value that --window itself cannot
  // give because check_size() refuses it.
  p.lengthwindow = options.window.value_or(n + 1);
  p.numreg = design.numreg();
  // Both ends keep numreg + mindf periods on their side. With n 100, numreg 5 and mindf 10, tau
  // runs from 15 to 85, which makes nsplit 71.
  p.taumin = p.numreg + p.mindf;
  p.taumax = p.n - p.mindf - p.numreg;
  p.nsplit = p.taumax - p.taumin + 1;
  check_split_points(p, options);
  return p;
}

}  // namespace prepare
