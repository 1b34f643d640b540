// McCracken's MSE-F out-of-sample statistics over five post-sample lengths.
#pragma once

#include <cstdint>

#include "engine/regression_design.h"
#include "numeric/real_type.h"

namespace engine {

// A horizon P is usable when every estimation window, of at least n - P
// observations, leaves degrees of freedom: P < n - k.
inline bool horizon_qualifies(int horizon, int n, int k) { return kHorizonLength[horizon] < n - k; }

// The first forecast origin any qualifying horizon needs (n when none does).
int first_forecast_origin(int n, int k);

// Coefficient vectors of the fits on observations 1 .. t, by t.
template <numeric::RealType Real>
struct ExpandingFitsOf {
  const Real* unrestricted;  // row t at unrestricted[t * stride]
  const Real* restricted;
  int stride;
  const std::uint8_t* aliased;  // aliased[t]: the fits on 1 .. t have an aliased column
};
using ExpandingFits = ExpandingFitsOf<float>;

// Writes the MSE-F statistic of every horizon into row[kHorizonEntry]: the
// one-step forecast errors of observation t + 1 from the fits through t,
// formed as residuals are, for the last P origins, summed in Real in
// ascending t, and P * ((SSE_R - SSE_U) / SSE_U). A horizon that does not
// qualify gets NaN, so that it can never pass for a statistic or give a
// p-value; so does one with a forecast from fits with an aliased column, and
// every horizon of a design without causing columns, whose two models are one.
template <numeric::RealType Real>
void MSEF(const RegressionDesign& design, const ExpandingFitsOf<Real>& fits, Real* forecast_u,
          Real* forecast_r, Real* row);

}  // namespace engine
