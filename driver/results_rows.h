// A sample's statistics as rows of the results table.
#pragma once

#include <span>
#include <string>

#include "engine/regression_design.h"
#include "numeric/real_type.h"

namespace driver {

// Appends the rows of a sample's test to `out`: the usual F (with its
// F-theory p-value), the mean, the 21 order statistics and the MSE-F
// statistics of F(tau), then F(tau) of every split point taumin .. taumax,
// and where F(tau) is not formed at every split point a row splits_formed
// with the count of those where it is. `window` is 0 for the full sample;
// first and last are its periods. A row's note says why its value is
// missing or was formed from less than the design: the columns aliased in
// the sample, named from `names` ([j] for column j), a split point or a
// horizon whose fits have an aliased column, the split points formed. The
// values are written as numbers of the run's `precision`. With `labels`
// (period t's date label [t - 1]) each row ends in the labels of first and
// last.
void append_result_rows(std::string& out, int window, int first, int last,
                        const engine::SplitTestResult& result, int taumin, int taumax,
                        std::span<const std::string> names,
                        numeric::Precision precision = numeric::Precision::kSingle,
                        std::span<const std::string> labels = {});

}  // namespace driver
