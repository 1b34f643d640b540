// The exact-fit and singular-part findings of a sample's own fits.
#include "engine/own_fit_findings.h"

#include <vector>

namespace engine {
namespace {

constexpr unsigned char kFirstPart = 1;
constexpr unsigned char kSecondPart = 2;

// A fit that is exact in exact arithmetic still leaves residuals, since y
// and every term are rounded to single: a few units in the last place of
// terms about the size of y, so a sum of squares of the order of
// (k 2^-24)^2 sum y^2, below 1e-12 sum y^2 even for 39 columns. Anything
// below 2^-36 sum y^2 (residuals under 64 units in the last place of y) is
// taken for such noise, which leaves the F statistics 0/0 or noise over
// noise; ordinary data stay orders of magnitude above it. It is sum y^2,
// not the centred sum, that sets the noise: a y far from zero that varies
// little is fitted no better. A singular fit whose huge coefficients cancel
// in single precision leaves no residual either and counts as exact too.
constexpr double kRoundingNoiseRatio = 0x1p-36;

bool is_exact_fit(const RegressionDesign& d, RegressionPrintoutWorkspace& work) {
  numeric::OLS(d.y, d.x, d.ld, d.n, d.numreg, work.fit, work.ols, numeric::OlsOutputs::kResiduals);
  double squares = 0.0;
  for (int t = 0; t < d.n; ++t) squares += d.y[t] * d.y[t];
  return static_cast<double>(work.fit.ssr) <= kRoundingNoiseRatio * squares;
}

// Whether the fit of either model on the cross products meets an exactly zero pivot.
bool singular(const numeric::CrossProducts& cp, const RegressionDesign& d, numeric::LuWorkspace& lu) {
  const int kr = d.restricted_columns();
  return numeric::factor_normal_equations(cp, d.numreg, lu) ||
         (kr > 0 && numeric::factor_normal_equations(cp, kr, lu));
}

void add_observation(const RegressionDesign& d, int t, numeric::CrossProducts& cp) {
  double row[numeric::kMaxColumns];
  numeric::gather_row(d.x, d.ld, t - 1, d.numreg, row);
  cp.add(row, d.y[t - 1], d.numreg);
}

// The parts of every split point whose fits are singular, marked in
// parts[tau - taumin], and whether the whole sample's are. The cross
// products are summed as sample_fits sums them, upwards from observation 1
// and downwards from n, so that the factorisations are those of its fits;
// at n the upward sums are also those of REGPRINT's fits.
bool mark_singular_fits(const RegressionDesign& d, const TestSettings& s,
                        numeric::LuWorkspace& lu, numeric::CrossProducts& cp,
                        std::vector<unsigned char>& parts) {
  cp.clear(d.numreg);
  for (int t = 1; t <= d.n; ++t) {
    add_observation(d, t, cp);
    if (t >= s.taumin && t <= s.taumax && singular(cp, d, lu)) parts[t - s.taumin] |= kFirstPart;
  }
  const bool whole_sample = singular(cp, d, lu);
  cp.clear(d.numreg);
  for (int t = d.n; t > s.taumin; --t) {
    add_observation(d, t, cp);
    const int tau = t - 1;
    if (tau <= s.taumax && singular(cp, d, lu)) parts[tau - s.taumin] |= kSecondPart;
  }
  return whole_sample;
}

void count_singular_splits(const TestSettings& s, const std::vector<unsigned char>& parts,
                           OwnFitFindings& findings) {
  for (int tau = s.taumin; tau <= s.taumax; ++tau) {
    const unsigned char part = parts[static_cast<std::size_t>(tau - s.taumin)];
    if (part == 0) continue;
    if (findings.singular_splits++ == 0) {
      findings.first_singular_tau = tau;
      findings.first_singular_part = (part & kFirstPart) != 0 ? 1 : 2;
    }
  }
}

}  // namespace

OwnFitFindings own_fit_findings(const RegressionDesign& design, const TestSettings& settings,
                                RegressionPrintoutWorkspace& work) {
  OwnFitFindings findings;
  std::vector<unsigned char> parts(static_cast<std::size_t>(settings.nsplit()), 0);
  findings.singular_whole_sample = mark_singular_fits(design, settings, work.ols.lu, work.ols.cp, parts);
  count_singular_splits(settings, parts, findings);
  findings.exact_fit = is_exact_fit(design, work);
  return findings;
}

}  // namespace engine
