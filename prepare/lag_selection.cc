// Fitting every order on the common sample and choosing one.
#include "prepare/lag_selection.h"

#include <cmath>
#include <memory>
#include <string>

#include "numeric/dimensions.h"
#include "numeric/least_squares.h"
#include "prepare/design.h"
#include "prepare/prepare_error.h"

namespace prepare {
namespace {

// The most regressors a design may have, as for the run's parameters.
constexpr int kMostRegressors = numeric::kMaxColumns - 1;

// Only the largest order is checked, as the smaller ones are fitted on the same periods. It runs
// once the common sample is known and before OrderFits sets aside storage for it.
void check_largest_order(const Design& largest, const SampleRange& common,
                         const PrepareOptions& options) {
  const std::string order = "--max-lags " + std::to_string(options.max_lags);
  if (largest.numreg() > kMostRegressors) {
    throw PrepareError(order + " makes " + std::to_string(largest.numreg()) +
                       " regressors, the program takes at most " + std::to_string(kMostRegressors));
  }
  if (common.n() > numeric::kMaxObservations) {
    throw PrepareError("the common sample of the orders has " + std::to_string(common.n()) +
                       " periods, the program takes at most " +
                       std::to_string(numeric::kMaxObservations) +
                       ": narrow it with --from and --to");
  }
  // Equality is refused too: 12 independent coefficients on 12 periods fit exactly, which leaves
  // no residuals for the criteria to compare.
  if (common.n() <= largest.numreg()) {
    throw PrepareError(order + " leaves " + std::to_string(common.n()) + " periods for " +
                       std::to_string(largest.numreg()) + " coefficients: lower it");
  }
}

// The storage of every order's fit, sized for the largest and reused.
class OrderFits {
 public:
  // Keeps a reference to the panel, which must outlive this object. No design given to fit may
  // have more than `most_columns` regressors, or x_ would be overrun.
  OrderFits(const SeriesPanel& panel, const SampleRange& common, int most_columns)
      : panel_(panel),
        common_(common),
        y_(static_cast<std::size_t>(common.n())),
        x_(static_cast<std::size_t>(common.n()) * static_cast<std::size_t>(most_columns)),
        result_(std::make_unique<numeric::BasicOlsResult<double>>()),
        work_(std::make_unique<numeric::BasicOlsWorkspace<double>>()) {}

  // Column 0 becomes y, and the others are packed into x_ one after another, n values each: with n
  // = 100, column 3 starts at 200. A smaller order overwrites only the front of x_; numreg() tells
  // OLS how many columns count. Each call also overwrites result_, so the ssr is copied out at
  // once.
  LagFit fit(const Design& design, int lags) {
    const int n = common_.n();
    fill(design.columns.front(), y_.data());
    for (std::size_t j = 1; j < design.columns.size(); ++j) {
      fill(design.columns[j], x_.data() + (j - 1) * static_cast<std::size_t>(n));
    }
    numeric::OLS(y_.data(), x_.data(), n, n, design.numreg(), *result_, *work_,
                 numeric::OlsOutputs::kResiduals);
    return lag_fit(lags, n, design.numreg(), result_->ssr);
  }

 private:
  void fill(const DesignColumn& column, double* into) const {
    for (int t = 0; t < common_.n(); ++t) {
      // A negative source is the constant. Otherwise the value lies `lag` records before the
      // period: with first = 4, t = 0 and a lag of 2 it is record 2. So the sample must start at
      // least the longest lag into the panel.
      into[t] =
          column.source < 0 ? 1.0 : panel_.number(common_.first + t - column.lag, column.source);
    }
  }

  const SeriesPanel& panel_;
  SampleRange common_;
  std::vector<double> y_;
  std::vector<double> x_;
  std::unique_ptr<numeric::BasicOlsResult<double>> result_;
  std::unique_ptr<numeric::BasicOlsWorkspace<double>> work_;
};

}  // namespace

double LagFit::value(LagCriterion criterion) const {
  switch (criterion) {
    case LagCriterion::kAic: return aic;
    case LagCriterion::kBic: return bic;
    case LagCriterion::kHq: return hq;
  }
  return aic;
}

// For t = 100, k = 5 and ssr = 50 the common term is ln(0.5) = -0.6931, which gives an AIC of
// -0.5931, a BIC of -0.4629 and an HQ of -0.5404. The values are returned by position, so they
// must stay in the order of LagFit's fields.
LagFit lag_fit(int lags, int t, int k, double ssr) {
  const double periods = t;
  const double coefficients = k;
  const double fit = std::log(ssr / periods);
  return {lags,
          t,
          k,
          ssr,
          fit + 2.0 * coefficients / periods,
          fit + coefficients * std::log(periods) / periods,
          fit + 2.0 * coefficients * std::log(std::log(periods)) / periods};
}

int chosen_order(const std::vector<LagFit>& fits, LagCriterion criterion) {
  const LagFit* best = &fits.front();
  for (const LagFit& fit : fits) {
    // The strict comparison keeps the earlier fit on a tie, which is the smaller order because
    // select_lags adds them in rising order: criteria of -0.50, -0.62 and -0.62 choose order 2.
    // `fits` must not be empty.
    if (fit.value(criterion) < best->value(criterion)) best = &fit;
  }
  return best->lags;
}

PrepareOptions widest_order(const PrepareOptions& options) {
  if (!options.lag_criterion) return options;
  PrepareOptions widest = options;
  widest.lags = options.max_lags;
  widest.augment = 0;
  return widest;
}

// Needs options.lag_criterion set, as choose_lags makes sure. The sample is found once, from the
// largest design, and shared by every fit.
LagSelection select_lags(const SeriesPanel& panel, const PrepareOptions& options) {
  const PrepareOptions widest = widest_order(options);
  const Design largest = build_design(panel.column_index(), widest);
  LagSelection selection;
  selection.criterion = *options.lag_criterion;
  selection.common = find_sample(panel, largest, widest);
  check_largest_order(largest, selection.common, options);
  OrderFits fits(panel, selection.common, largest.numreg());
  PrepareOptions order = widest;
  // The option itself is the counter, so each design differs from the widest only in what follows
  // from `lags`. With max_lags below 1 there would be no fit to choose from.
  for (order.lags = 1; order.lags <= options.max_lags; ++order.lags) {
    selection.fits.push_back(fits.fit(build_design(panel.column_index(), order), order.lags));
  }
  selection.chosen = chosen_order(selection.fits, selection.criterion);
  return selection;
}

// Only `lags` changes in the returned options. The criterion stays set, so widest_order on them
// would give the largest order again and not the chosen one.
LagChoice choose_lags(const SeriesPanel& panel, const PrepareOptions& options) {
  LagChoice choice{options, std::nullopt};
  if (!options.lag_criterion) return choice;
  choice.selection = select_lags(panel, options);
  choice.options.lags = choice.selection->chosen;
  return choice;
}

}  // namespace prepare
