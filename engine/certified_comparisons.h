// The comparisons of a generated sample with the sample's own row, decided
// from enclosures of its split statistics where they can be.
#pragma once

#include <limits>
#include <type_traits>

#include "engine/regression_design.h"
#include "engine/sample_enclosures.h"
#include "engine/split_stats.h"
#include "numeric/real_type.h"

namespace engine {

// Computes F(tau) exactly for the split points listed in
// work.splits.exact_taus (ascending), into the row and work.splits.split_f,
// as split_statistics does.
template <numeric::RealType Real>
class ExactSplitPointsOf {
 public:
  virtual void compute(SplitStatsWorkspaceOf<Real>& work, Real* row) = 0;

 protected:
  ~ExactSplitPointsOf() = default;
};
using ExactSplitPoints = ExactSplitPointsOf<float>;

// split_statistics on the calling thread.
template <numeric::RealType Real>
class LocalSplitPointsOf final : public ExactSplitPointsOf<Real> {
 public:
  LocalSplitPointsOf(const RegressionDesign& design, const TestScheme& scheme)
      : design_(design), scheme_(scheme) {}
  void compute(SplitStatsWorkspaceOf<Real>& work, Real* row) override;

 private:
  const RegressionDesign& design_;
  const TestScheme& scheme_;
};
using LocalSplitPoints = LocalSplitPointsOf<float>;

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
template <numeric::RealType Real>
void certified_comparisons(const RegressionDesign& design, const TestSettingsOf<Real>& settings,
                           const Real* own_row, SplitStatsWorkspaceOf<Real>& work,
                           std::type_identity_t<ExactSplitPointsOf<Real>>& exact, Real* row);

// What sample_fits prepares for the comparisons of a generated sample: the
// enclosures where the kernels of Real give them.
template <numeric::RealType Real>
inline constexpr SplitBounds kComparisonBounds =
    kEncloses<Real> ? SplitBounds::kCertified : SplitBounds::kNone;

// The rest of a generated sample's row for its comparisons with own_row,
// after sample_fits with kComparisonBounds<Real>: certified_comparisons
// where the kernels enclose, otherwise the exact statistics, F(tau) by `exact`.
template <numeric::RealType Real>
void compared_statistics(const RegressionDesign& design, const TestSettingsOf<Real>& settings,
                         const Real* own_row, SplitStatsWorkspaceOf<Real>& work,
                         std::type_identity_t<ExactSplitPointsOf<Real>>& exact, Real* row);

// sample_statistics for a row that only serves the comparisons with own_row.
template <numeric::RealType Real>
void comparison_row(const RegressionDesign& design, const TestSettingsOf<Real>& settings,
                    const Real* own_row, SplitStatsWorkspaceOf<Real>& work, Real* row);

}  // namespace engine
