// The residuals of a sample's whole-sample fits and the errors of its forecasts.
#pragma once

#include <vector>

#include "engine/design_size.h"
#include "numeric/real_type.h"

namespace engine {

// The residuals from which split_stats.cc sums the whole-sample fits'
// squares for the in-sample F, and the forecast errors MSEF forms, of both
// models.
template <numeric::RealType Real>
struct ResidualBuffersOf {
  explicit ResidualBuffersOf(DesignSize size)
      : resid_u(size.n), resid_r(size.n), forecast_u(size.n), forecast_r(size.n) {}

  std::vector<Real> resid_u, resid_r;
  std::vector<Real> forecast_u, forecast_r;
};
using ResidualBuffers = ResidualBuffersOf<float>;

}  // namespace engine
