// The checking build: every certified comparison of a generated sample
// against the exact one.
#pragma once

#include "engine/comparison_tally.h"
#include "engine/regression_design.h"
#include "engine/split_stats.h"

namespace engine {

#ifdef QUORVANTELIS_CHECK_COMPARISONS
inline constexpr bool kCheckComparisons = true;
#else
inline constexpr bool kCheckComparisons = false;
#endif

// The status of a checking run that met a difference.
inline constexpr int kComparisonDiffers = 70;

// Which generated sample a check is about: the sample's serial number in
// the run (0 the first) and the replication, from 1 (0 when not known).
struct GeneratedLabel {
  long sample;
  int replication;
};

// Computes the generated sample's exact row into exact_row (with `work`,
// whose enclosures it keeps) and compares each of its bootstrapped
// statistics with own_row as the certified row does; also each exact
// F(tau) with its enclosure, where the kernels enclose. At the first difference it writes one line
// naming the sample, the statistic, both values and the sample's own, and
// ends the process with kComparisonDiffers. Adds the workspace's tally to
// the process's and clears it.
template <numeric::RealType Real>
void check_comparisons(const RegressionDesign& design, const TestSettingsOf<Real>& settings,
                       const Real* own_row, const Real* certified_row,
                       SplitStatsWorkspaceOf<Real>& work, Real* exact_row, GeneratedLabel label);

// The process's tally so far: for the split points, the order statistics,
// the mean and the in-sample F, the comparisons checked and those the
// enclosures decided.
ComparisonTally checked_comparisons();

}  // namespace engine
