// Choosing the order of lags by an information criterion: the unrestricted
// model of every order 1 .. --max-lags fitted in double precision on one
// common sample, the periods the largest order leaves, so that the criteria
// compare fits of the same observations.
#pragma once

#include <optional>
#include <vector>

#include "prepare/command_line.h"
#include "prepare/sample_range.h"
#include "prepare/series_panel.h"

namespace prepare {

// One order's fit on the common sample and its criteria:
// AIC = ln(ssr/T) + 2k/T, BIC = ln(ssr/T) + k ln(T)/T and
// HQ = ln(ssr/T) + 2k ln(ln T)/T, with k coefficients on T periods.
struct LagFit {
  int lags = 0;
  int t = 0;
  int k = 0;
  double ssr = 0;
  double aic = 0;
  double bic = 0;
  double hq = 0;

  double value(LagCriterion criterion) const;
};

LagFit lag_fit(int lags, int t, int k, double ssr);

// The order whose criterion is smallest; of orders alike, the smaller.
int chosen_order(const std::vector<LagFit>& fits, LagCriterion criterion);

struct LagSelection {
  LagCriterion criterion = LagCriterion::kAic;
  SampleRange common;
  std::vector<LagFit> fits;  // orders 1 .. max_lags
  int chosen = 0;
};

// The options of the largest order compared, whose design reads every
// record that any order reads; `options` as they are without a criterion.
// The orders are compared without the augmentation lags, which are added
// to the chosen order.
PrepareOptions widest_order(const PrepareOptions& options);

// Fits every order 1 .. options.max_lags, the causes' lags following the
// order unless --cause-lags fixes them, on the periods the largest order
// leaves (within --from and --to), and chooses by options.lag_criterion.
// The panel must have read every column of the design. Throws PrepareError
// for a largest order the program cannot take or a common sample too short
// for it, and the errors of find_sample.
LagSelection select_lags(const SeriesPanel& panel, const PrepareOptions& options);

// The options with the order they ask for: `options` themselves, or with a
// criterion those with `lags` the order chosen, and the selection made.
struct LagChoice {
  PrepareOptions options;
  std::optional<LagSelection> selection;
};
LagChoice choose_lags(const SeriesPanel& panel, const PrepareOptions& options);

}  // namespace prepare
