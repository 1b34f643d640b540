// MSE-F statistics from the recursive one-step forecasts.
#include "engine/mse_f.h"

#include <algorithm>
#include <limits>

#include "numeric/least_squares.h"

namespace engine {

// Compares the squared one-step forecast errors of the restricted and unrestricted models over the
// last observations of a sample. MSEF fills both error arrays once, from the earliest origin any
// qualifying horizon needs, and each horizon then sums its own tail of them. With no qualifying
// horizon the origin stays n and no forecast is made.
int first_forecast_origin(int n, int k) {
  int origin = n;
  for (int h = 0; h < kNumHorizons; ++h) {
    if (horizon_qualifies(h, n, k)) origin = std::min(origin, n - kHorizonLength[h]);
  }
  return origin;
}

namespace {

template <numeric::RealType Real>
bool horizon_formed(const RegressionDesign& d, const ExpandingFitsOf<Real>& fits, int h) {
  // Without causing variables both models have the same columns, so there is nothing to compare.
  if (!horizon_qualifies(h, d.n, d.numreg) || d.numcause == 0) return false;
  // One aliased fit among the horizon's last observations is enough to leave it without a
  // statistic.
  const std::uint8_t* first = fits.aliased + (d.n - kHorizonLength[h]);
  return std::all_of(first, fits.aliased + d.n, [](std::uint8_t a) { return a == 0; });
}

}  // namespace

template <numeric::RealType Real>
void MSEF(const RegressionDesign& design, const ExpandingFitsOf<Real>& fits, Real* forecast_u,
          Real* forecast_r, Real* row) {
  const double* y = design.y;
  const double* x = design.x;
  const int n = design.n;
  const int k = design.numreg;
  const int kr = design.restricted_columns();
  // The forecast error of observation t + 1 is formed like a residual, from
  // the coefficients estimated on observations 1 .. t only.
  for (int t = first_forecast_origin(n, k); t < n; ++t) {
    forecast_u[t] =
        numeric::residual_at(y[t], x + t, design.ld, k, fits.unrestricted + t * fits.stride);
    forecast_r[t] =
        numeric::residual_at(y[t], x + t, design.ld, kr, fits.restricted + t * fits.stride);
  }
  for (int h = 0; h < kNumHorizons; ++h) {
    if (!horizon_formed(design, fits, h)) {
      // NaN marks the horizon as having no statistic; it compares as not above any value.
      row[kHorizonEntry[h]] = std::numeric_limits<Real>::quiet_NaN();
      continue;
    }
    const int p = kHorizonLength[h];
    Real sse_u = 0;
    Real sse_r = 0;
    for (int t = n - p; t < n; ++t) {
      sse_u += forecast_u[t] * forecast_u[t];
      sse_r += forecast_r[t] * forecast_r[t];
    }
    // With p = 4, sse_r = 12 and sse_u = 10 this gives 4 * 0.2 = 0.8; it is negative when the
    // restricted model forecasts better.
    row[kHorizonEntry[h]] = static_cast<Real>(p) * ((sse_r - sse_u) / sse_u);
  }
}

template void MSEF(const RegressionDesign&, const ExpandingFitsOf<float>&, float*, float*, float*);
template void MSEF(const RegressionDesign&, const ExpandingFitsOf<double>&, double*, double*,
                   double*);

}  // namespace engine
