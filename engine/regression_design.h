// What the test engine receives for one sample, and the layout of its results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/statistics_row.h"
#include "numeric/dimensions.h"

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

  // Columns of the restricted model: all but the causing variables.
  std::int32_t restricted_columns() const { return numreg - numcause; }
};

// How a sample is tested: the split points with their weights and the
// bootstrap scheme.
struct TestSettings {
  std::int32_t taumin = 0;
  std::int32_t taumax = 0;
  const float* weight = nullptr;  // weight[tau] for tau = taumin .. taumax
  std::int32_t numsim = 0;
  std::int32_t iwild = 0;
  std::int32_t ilagdep = 0;

  std::int32_t nsplit() const { return taumax - taumin + 1; }
};

// What the sample's own fits showed that makes its statistics suspect. Only
// the sample itself is examined, never its generated samples.
struct OwnFitFindings {
  bool exact_fit = false;              // the unrestricted whole-sample fit leaves only rounding noise
  bool singular_whole_sample = false;  // a whole-sample fit met an exactly zero pivot
  int singular_splits = 0;             // split points at which a part's fit met one
  int first_singular_tau = 0;          // the first such split point (0: none)
  int first_singular_part = 0;         // its part: 1 observations 1 .. tau, 2 tau + 1 .. n
};

// What a test of one sample hands back: its statistics and their p-values.
struct SplitTestResult {
  float usualF = 0.0f;
  StatisticsRow stat = make_row();
  StatisticsRow pval = make_row();
  OwnFitFindings findings;
};

}  // namespace engine
