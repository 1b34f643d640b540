// The exact-fit, aliasing and not-formed findings of a sample's own fits.
#include "engine/own_fit_findings.h"

#include "engine/mse_f.h"

namespace engine {
namespace {

// A fit that is exact in exact arithmetic still leaves residuals, since y
// and every term are rounded to single: a few units in the last place of
// terms about the size of y, so a sum of squares of the order of
// (k 2^-24)^2 sum y^2, below 1e-12 sum y^2 even for 39 columns. Anything
// below 2^-36 sum y^2 (residuals under 64 units in the last place of y) is
// taken for such noise, which leaves the F statistics 0/0 or noise over
// noise; ordinary data stay orders of magnitude above it. It is sum y^2,
// not the centred sum, that sets the noise: a y far from zero that varies
// little is fitted no better. The same ratio serves a fit in double
// precision: its normal equations, solved in double, leave an exact fit
// residuals well above double rounding unless X is well conditioned, and
// data measured to better than 2^-18 of their size are rare.
constexpr double kRoundingNoiseRatio = 0x1p-36;

template <numeric::RealType Real>
bool is_exact_fit(const RegressionDesign& d, RegressionPrintoutWorkspaceOf<Real>& work) {
  numeric::OLS(d.y, d.x, d.ld, d.n, d.numreg, work.fit, work.ols, numeric::OlsOutputs::kResiduals);
  double squares = 0.0;
  for (int t = 0; t < d.n; ++t) squares += d.y[t] * d.y[t];
  return static_cast<double>(work.fit.ssr) <= kRoundingNoiseRatio * squares;
}

template <numeric::RealType Real>
void find_unformed_splits(const TestScheme& s, SplitFitsOf<Real>& fits, OwnFitFindings& found) {
  for (int tau = s.taumin; tau <= s.taumax; ++tau) {
    if (fits.split_formed(s, tau)) continue;
    if (found.unformed_taus.empty())
      found.first_unformed_part = fits.prefix_aliased(tau) != 0 ? 1 : 2;
    found.unformed_taus.push_back(tau);
  }
}

// Horizons that qualify but whose forecasts come from a fit with an aliased column.
template <numeric::RealType Real>
std::uint32_t unformed_horizons(const RegressionDesign& d, SplitFitsOf<Real>& fits) {
  std::uint32_t horizons = 0;
  for (int h = 0; h < kNumHorizons; ++h) {
    if (!horizon_qualifies(h, d.n, d.numreg)) continue;
    for (int t = d.n - kHorizonLength[h]; t < d.n; ++t) {
      if (fits.prefix_aliased(t) != 0) horizons |= 1u << h;
    }
  }
  return horizons;
}

}  // namespace

template <numeric::RealType Real>
OwnFitFindings own_fit_findings(const TestedDesign& tested, const TestScheme& settings,
                                SplitFitsOf<Real>& fits,
                                RegressionPrintoutWorkspaceOf<Real>& printout) {
  const RegressionDesign& d = tested.design();
  OwnFitFindings found;
  found.aliased_columns = tested.aliased_mask();
  found.no_causing_column = d.numcause == 0;
  find_unformed_splits(settings, fits, found);
  found.unformed_horizons = unformed_horizons(d, fits);
  found.exact_fit = is_exact_fit(d, printout);
  return found;
}

template OwnFitFindings own_fit_findings(const TestedDesign&, const TestScheme&,
                                         SplitFitsOf<float>&,
                                         RegressionPrintoutWorkspaceOf<float>&);
template OwnFitFindings own_fit_findings(const TestedDesign&, const TestScheme&,
                                         SplitFitsOf<double>&,
                                         RegressionPrintoutWorkspaceOf<double>&);

}  // namespace engine
