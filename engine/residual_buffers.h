// The residuals of a sample's whole-sample fits and the errors of its forecasts.
#pragma once

#include <vector>

#include "engine/design_size.h"

namespace engine {

// The residuals from which split_stats.cc sums the whole-sample fits'
// squares for the in-sample F, and the forecast errors MSEF forms, of both
// models.
struct ResidualBuffers {
  explicit ResidualBuffers(DesignSize size)
      : resid_u(size.n), resid_r(size.n), forecast_u(size.n), forecast_r(size.n) {}

  std::vector<float> resid_u, resid_r;
  std::vector<float> forecast_u, forecast_r;
};

}  // namespace engine
