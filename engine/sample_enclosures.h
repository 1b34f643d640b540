// The enclosures of a generated sample's F statistics, from which its comparisons start.
#pragma once

#include <vector>

#include "engine/design_size.h"
#include "numeric/cross_sample_bounds.h"
#include "numeric/kernels.h"
#include "numeric/least_squares.h"
#include "numeric/real_type.h"

namespace engine {

// Whether the kernels of a run in Real enclose F(tau), so that most
// comparisons of a generated sample with the sample's own are decided
// without its exact statistics; without them every one is exact.
template <numeric::RealType Real>
inline constexpr bool kEncloses = requires(const numeric::RunKernelTable<Real>& kernels) {
  kernels.bound_lanes;
};

// The whole sample's cross products and norms, a first part's cross
// products, and the enclosures of the in-sample F and of F(tau) of every
// split point. sample_fits writes them with SplitBounds::kCertified; the
// comparisons and their check only read them.
struct SampleEnclosures {
  explicit SampleEnclosures(DesignSize size) : split_bounds(size.nsplit) {}

  numeric::CrossProducts full;
  double full_yy = 0.0;
  numeric::ColumnNorms full_norms = {};
  numeric::LaneSystems no_rows = {};  // the sums of a part without rows: all zero
  numeric::Interval usual_bounds = numeric::kUnbounded;  // of the in-sample F
  std::vector<numeric::Interval> split_bounds;
};

}  // namespace engine
