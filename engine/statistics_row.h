// The entries of a row of statistics: where each statistic of a sample is kept.
#pragma once

#include <limits>
#include <vector>

#include "numeric/dimensions.h"
#include "numeric/order_statistics.h"
#include "numeric/real_type.h"

namespace engine {

// Entries are counted from 1, as the reports name them; row[0] is not used.
//   1          weighted mean of F(tau) over the split points
//   2          MSE-F over 5 post-sample periods
//   3 .. 23    the order statistics of F(tau): 3 minimum, 13 median, 23 maximum
//   24 .. 27   MSE-F over 100, 40, 20 and 10 post-sample periods
//   28         the usual in-sample F, judged by F-distribution theory
//   29         the usual in-sample F, judged by the bootstrap
//   32 + tau   F(tau) of split point tau
inline constexpr int kMeanEntry = 1;
inline constexpr int kNumQuantiles = numeric::kNumQuantiles;
inline constexpr int kFirstQuantileEntry = 3;
inline constexpr int quantile_entry(int j) { return kFirstQuantileEntry + j; }
inline constexpr int kUsualFTheoryEntry = 28;
inline constexpr int kUsualFEntry = 29;
inline constexpr int kLastSummaryEntry = kUsualFEntry;
// A statistic its fits cannot form (an aliased column, no split point).
inline constexpr float kNotFormed = std::numeric_limits<float>::quiet_NaN();
template <numeric::RealType Real>
constexpr Real not_formed() {
  return std::numeric_limits<Real>::quiet_NaN();
}
inline constexpr int split_entry(int tau) { return 32 + tau; }
inline constexpr int kResultEntries = split_entry(numeric::kMaxSplits);

// The MSE-F post-sample lengths in the order they are computed, and their entries.
inline constexpr int kNumHorizons = 5;
inline constexpr int kHorizonLength[kNumHorizons] = {10, 20, 40, 100, 5};
inline constexpr int kHorizonEntry[kNumHorizons] = {27, 26, 25, 24, 2};

// The entry of the MSE-F statistic over `length` post-sample periods.
inline constexpr int mse_f_entry(int length) {
  for (int h = 0; h < kNumHorizons; ++h) {
    if (kHorizonLength[h] == length) return kHorizonEntry[h];
  }
  return 0;
}

// The post-sample lengths from the shortest to the longest, as reports list them.
inline constexpr int kHorizonsAscending[kNumHorizons] = {5, 10, 20, 40, 100};

// Whether `entry` of a generated sample is compared with the sample's own:
// every summary entry but the F-theory one, and the split points.
inline constexpr bool is_bootstrapped_summary(int entry) {
  return entry >= 1 && entry <= kLastSummaryEntry && entry != kUsualFTheoryEntry;
}

// A row of statistics in Real: entry i at row[i]. A sample's rows are in
// the run's precision; the rows of results handed out are in double, which
// holds a single-precision run's values exactly.
template <numeric::RealType Real>
using StatisticsRowOf = std::vector<Real>;
using StatisticsRow = StatisticsRowOf<float>;
using ResultRow = StatisticsRowOf<double>;
template <numeric::RealType Real = float>
StatisticsRowOf<Real> make_row() {
  return StatisticsRowOf<Real>(kResultEntries + 1, Real(0));
}

}  // namespace engine
