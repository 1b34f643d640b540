// The comparisons of a generated sample with the sample's own row, decided
// from enclosures of its split statistics where they can be.
#pragma once

#include <limits>

#include "engine/regression_design.h"
#include "engine/split_stats.h"

namespace engine {

// Computes F(tau) exactly for the split points listed in
// work.splits.exact_taus (ascending), into the row and work.splits.split_f,
// as split_statistics does.
class ExactSplitPoints {
 public:
  virtual void compute(SplitStatsWorkspace& work, float* row) = 0;

 protected:
  ~ExactSplitPoints() = default;
};

// split_statistics on the calling thread.
class LocalSplitPoints final : public ExactSplitPoints {
 public:
  LocalSplitPoints(const RegressionDesign& design, const TestSettings& settings)
      : design_(design), settings_(settings) {}
  void compute(SplitStatsWorkspace& work, float* row) override;

 private:
  const RegressionDesign& design_;
  const TestSettings& settings_;
};

// Stand-ins for statistics whose comparison the enclosures decided: one
// greater than any value of the sample's own row that is not NaN, one
// greater than none.
inline constexpr float kDecidedAbove = std::numeric_limits<float>::infinity();
inline constexpr float kDecidedNotAbove = -std::numeric_limits<float>::infinity();

// Fills the in-sample F, the split entries, the order statistics and the
// mean of a generated sample's row, after sample_fits with
// SplitBounds::kCertified, so that each compares with the sample's own row
// exactly as the exact statistic does: a statistic whose enclosure lies
// wholly above the sample's value, or wholly at or below it, gets a
// stand-in; the others their exact value.
//
// The in-sample F and F(tau) are computed exactly where their enclosures
// decide nothing. The order statistics and the mean are non-decreasing in
// every F(tau) (a non-negative weight; a negative one reverses its term),
// so those of the lower and of the upper ends enclose theirs. An undecided order statistic
// needs the exact F(tau) only of the split points whose enclosures meet
// the range between the lower ends' order statistic below it and the upper
// ends' above it; with those exact, both ends give it exactly. An undecided
// mean takes every F(tau) exactly. Where an exact F(tau) is not finite, the
// order statistics and the mean are those of the exact values.
void certified_comparisons(const RegressionDesign& design, const TestSettings& settings,
                           const float* own_row, SplitStatsWorkspace& work, ExactSplitPoints& exact,
                           float* row);

// sample_statistics for a row that only serves the comparisons with own_row.
void comparison_row(const RegressionDesign& design, const TestSettings& settings,
                    const float* own_row, SplitStatsWorkspace& work, float* row);

}  // namespace engine
