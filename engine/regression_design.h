// What the test engine receives for one sample, and the layout of its results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/dimensions.h"

namespace engine {

// One sample: the full sample or a rolling window. Columns 1 .. numlag of x
// are the lagged dependent variables, the last numcause columns the putative
// causing variables, the columns between them the other regressors.
struct RegressionDesign {
  const double* y = nullptr;  // y[t - 1] is observation t; kPreSampleSlots slots precede it
  const double* x = nullptr;  // column-major, leading dimension kLeadingDimension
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

// Entries of a row of statistics, counted from 1 as the reports name them.
inline constexpr int kResultEntries = 4032;
inline constexpr int kMeanEntry = 1;
inline constexpr int kFirstQuantileEntry = 3;  // 3 minimum .. 13 median .. 23 maximum
inline constexpr int kUsualFTheoryEntry = 28;
inline constexpr int kUsualFEntry = 29;
inline constexpr int kLastSummaryEntry = 29;
inline constexpr int split_entry(int tau) { return 32 + tau; }

// A row of statistics: entry i at row[i]; row[0] is not used.
using StatisticsRow = std::vector<float>;
inline StatisticsRow make_row() { return StatisticsRow(kResultEntries + 1, 0.0f); }

// What a test of one sample hands back: its statistics and their p-values.
struct SplitTestResult {
  float usualF = 0.0f;
  StatisticsRow stat = make_row();
  StatisticsRow pval = make_row();
};

}  // namespace engine
