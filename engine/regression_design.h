// What the test engine receives for one sample, and the layout of its results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fitted_models.h"
#include "engine/statistics_row.h"
#include "numeric/dimensions.h"
#include "numeric/real_type.h"

namespace engine {

// One sample: the full sample or a rolling window. Columns 1 .. numlag of x
// are the lagged dependent variables, the last numcause columns the putative
// causing variables, the columns between them the other regressors.
struct RegressionDesign {
  const double* y = nullptr;  // y[t - 1] is observation t
  const double* x = nullptr;  // column-major: element (t, j) at x[(j - 1) * ld + t - 1]
  std::ptrdiff_t ld = 0;
  const std::string* varname = nullptr;  // [0 .. numreg], 8 characters each
  std::int32_t n = 0;
  std::int32_t numreg = 0;
  std::int32_t numlag = 0;
  std::int32_t numcause = 0;
  // Set when aliased lag columns were dropped (tested_design.h): column j
  // (1 .. numlag) holds lag lag_of[j - 1], and a generated series starts from
  // the start_lags values start[l - 1] = y(1 - l) of the design it came from.
  const std::int32_t* lag_of = nullptr;
  const double* start = nullptr;
  std::int32_t start_lags = 0;

  // Columns of the restricted model: all but the causing variables.
  std::int32_t restricted_columns() const { return numreg - numcause; }
  // The lag of lag column j.
  std::int32_t lag(int j) const { return lag_of != nullptr ? lag_of[j - 1] : j; }
  // The pre-sample values a generated series needs.
  std::int32_t presample_lags() const { return lag_of != nullptr ? start_lags : numlag; }
};

// How a sample is tested apart from the weights of its split points: the
// split points and the bootstrap scheme, which are the same in either precision.
struct TestScheme {
  std::int32_t taumin = 0;
  std::int32_t taumax = 0;
  std::int32_t numsim = 0;
  std::int32_t iwild = 0;
  std::int32_t ilagdep = 0;

  std::int32_t nsplit() const { return taumax - taumin + 1; }
};

// The scheme with the split points' weights in the run's precision.
template <numeric::RealType Real>
struct TestSettingsOf : TestScheme {
  const Real* weight = nullptr;  // weight[tau] for tau = taumin .. taumax
};
using TestSettings = TestSettingsOf<float>;

// What the sample's own fits showed that makes its statistics suspect. Only
// the sample itself is examined, never its generated samples.
struct OwnFitFindings {
  bool exact_fit = false;  // the unrestricted whole-sample fit leaves only rounding noise
  // Bit j - 1 for column j of the design given for the sample when it is
  // aliased in the whole-sample fit, and so dropped from every fit.
  std::uint64_t aliased_columns = 0;
  bool no_causing_column = false;  // every causing column is aliased: nothing to test
  // The split points at which F(tau) is not formed, since a part's fit has
  // an aliased column, and the part of the first of them: 1 observations
  // 1 .. tau, 2 tau + 1 .. n.
  std::vector<std::int32_t> unformed_taus;
  int first_unformed_part = 0;
  // Bit h for each MSE-F horizon h (kHorizonLength's order) that qualifies
  // but is not formed, since a forecast's fit has an aliased column.
  std::uint32_t unformed_horizons = 0;
};

// What a test of one sample hands back: its statistics and their p-values,
// in double whatever the run's precision; a single-precision run's values
// are held exactly.
struct SplitTestResult {
  double usualF = 0.0;
  ResultRow stat = make_row<double>();
  ResultRow pval = make_row<double>();
  OwnFitFindings findings;
  SampleModels models;
};

}  // namespace engine
