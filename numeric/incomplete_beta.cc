// The incomplete beta function and the F and t tail probabilities built on it.
#include "numeric/incomplete_beta.h"

#include <cmath>
#include <optional>

#include "numeric/incomplete_beta_traits.h"

namespace numeric {
namespace {

// The series of LNGAMMA, good to about 2e-10 for xx > 0, and its scale.
constexpr double kSeries[6] = {76.18009173,  -86.50532033,   24.01409822,
                               -1.231739516, 0.120858003e-2, -0.536382e-5};
constexpr double kScale = 2.50662827465;

}  // namespace

float LNGAMMA(float xx) {
  const double x = static_cast<double>(xx) - 1.0;
  double tmp = x + 5.5;
  tmp = (x + 0.5) * std::log(tmp) - tmp;
  // Summed from the leading 1 term by term, in the order of the coefficients.
  double ser = 1.0;
  for (int j = 0; j < 6; ++j) ser += kSeries[j] / (x + (j + 1));
  return static_cast<float>(tmp + std::log(kScale * ser));
}

template <RealType Real>
BasicBetaResult<Real> BETAFRAC(Real a, Real b, Real x) {
  using Traits = IncompleteBetaTraits<Real>;
  constexpr Real one = 1;
  Real am = one;
  Real bm = one;
  Real az = one;
  const Real qab = a + b;
  const Real qap = a + one;
  const Real qam = a - one;
  Real bz = one - (x * qab) / qap;
  for (int m = 1; m <= Traits::kMaxIterations; ++m) {
    const Real em = static_cast<Real>(m);
    const Real tem = em + em;
    // The even step, then the odd step, each renormalised by bpp so that the
    // convergents neither overflow nor underflow.
    Real d = (x * em) * (b - em) / ((qam + tem) * (a + tem));
    const Real ap = az + d * am;
    const Real bp = bz + d * bm;
    d = -((a + em) * x * (qab + em)) / ((a + tem) * (qap + tem));
    const Real app = ap + d * az;
    const Real bpp = bp + d * bz;
    const Real aold = az;
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = one;
    // Strict, and false for a NaN estimate, which therefore runs all steps.
    if (std::fabs(az - aold) < Traits::kTolerance * std::fabs(az)) return {az, true};
  }
  return {az, false};
}

namespace {

// I_x(a, b) for a y = 1 - x that may be more exact than 1 - x itself.
template <RealType Real>
BasicBetaResult<Real> incomplete_beta(Real a, Real b, Real x, Real y) {
  using Traits = IncompleteBetaTraits<Real>;
  constexpr Real one = 1;
  if (const std::optional<Real> end = Traits::end_value(x, y)) return {*end, true};
  x = Traits::clamped(x);
  y = Traits::complement(x, y);
  // x^a (1 - x)^b / B(a, b) as the exponential of one sum, taken left to
  // right.
  const Real bt = real_exp(b * real_log(y) + a * real_log(x) - Traits::log_gamma(a) +
                           Traits::log_gamma(a + b) - Traits::log_gamma(b));
  // The fraction converges fast below the threshold; above it the symmetric
  // form I_x(a, b) = 1 - I_(1-x)(b, a) is used. Strict, so x on the threshold
  // takes the symmetric form.
  if (x < (a + one) / ((a + Real{2}) + b)) {
    const BasicBetaResult<Real> fraction = BETAFRAC(a, b, x);
    return {bt * fraction.value / a, fraction.converged};
  }
  const BasicBetaResult<Real> fraction = BETAFRAC(b, a, y);
  return {one - bt * fraction.value / b, fraction.converged};
}

// x = d / (s + d) of the F or t tail, for s = |F| dfNum or t^2, and its
// complement, each with one division.
template <RealType Real>
BasicBetaResult<Real> tail_beta(Real a, Real b, Real s, Real d) {
  return incomplete_beta(a, b, d / (s + d), s / (s + d));
}

}  // namespace

template <RealType Real>
BasicBetaResult<Real> BETAI(Real a, Real b, Real x) {
  return incomplete_beta(a, b, x, Real{1} - x);
}

template <RealType Real>
Real FSTAT(Real ssrR, Real ssrU, std::int32_t dfDen, std::int32_t dfNum) {
  const Real u = (ssrR - ssrU) / static_cast<Real>(dfNum);
  const Real v = ssrU / static_cast<Real>(dfDen);
  return u / v;
}

template <RealType Real>
BasicBetaResult<Real> FPROB(Real F, std::int32_t dfNum, std::int32_t dfDen) {
  const Real num = static_cast<Real>(dfNum);
  const Real den = static_cast<Real>(dfDen);
  return tail_beta(Real{0.5} * den, Real{0.5} * num, std::fabs(F) * num, den);
}

template <RealType Real>
BasicBetaResult<Real> TPROB(Real t, std::int32_t df) {
  const Real dof = static_cast<Real>(df);
  return tail_beta(Real{0.5} * dof, Real{0.5}, t * t, dof);
}

template BasicBetaResult<float> BETAFRAC(float, float, float);
template BasicBetaResult<float> BETAI(float, float, float);
template float FSTAT(float, float, std::int32_t, std::int32_t);
template BasicBetaResult<float> FPROB(float, std::int32_t, std::int32_t);
template BasicBetaResult<float> TPROB(float, std::int32_t);
template BasicBetaResult<double> BETAFRAC(double, double, double);
template BasicBetaResult<double> BETAI(double, double, double);
template double FSTAT(double, double, std::int32_t, std::int32_t);
template BasicBetaResult<double> FPROB(double, std::int32_t, std::int32_t);
template BasicBetaResult<double> TPROB(double, std::int32_t);

}  // namespace numeric
