// The incomplete beta function and the F and t tail probabilities built on it.
#include "numeric/incomplete_beta.h"

#include <cmath>

namespace numeric {
namespace {

// Most steps of the continued fraction before it gives up.
constexpr int kMaxIterations = 100;
// Relative change of the estimate below which the fraction has converged.
constexpr float kTolerance = 3.0e-7f;
// x this close to 0 or 1 is moved to the clamp, where the prefactor's
// logarithms stay finite.
constexpr float kClampDistance = 1.0e-5f;
constexpr float kLowerClamp = 1.0e-5f;
constexpr float kUpperClamp = 0.99999f;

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

BetaResult BETAFRAC(float a, float b, float x) {
  float am = 1.0f;
  float bm = 1.0f;
  float az = 1.0f;
  const float qab = a + b;
  const float qap = a + 1.0f;
  const float qam = a - 1.0f;
  float bz = 1.0f - (x * qab) / qap;
  for (int m = 1; m <= kMaxIterations; ++m) {
    const float em = static_cast<float>(m);
    const float tem = em + em;
    // The even step, then the odd step, each renormalised by bpp so that the
    // convergents neither overflow nor underflow.
    float d = (x * em) * (b - em) / ((qam + tem) * (a + tem));
    const float ap = az + d * am;
    const float bp = bz + d * bm;
    d = -((a + em) * x * (qab + em)) / ((a + tem) * (qap + tem));
    const float app = ap + d * az;
    const float bpp = bp + d * bz;
    const float aold = az;
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1.0f;
    // Strict, and false for a NaN estimate, which therefore runs all steps.
    if (std::fabs(az - aold) < kTolerance * std::fabs(az)) return {az, true};
  }
  return {az, false};
}

BetaResult BETAI(float a, float b, float x) {
  if (std::fabs(x) <= kClampDistance) x = kLowerClamp;
  if (std::fabs(x - 1.0f) <= kClampDistance) x = kUpperClamp;
  // x^a (1 - x)^b / B(a, b) as the exponential of one single-precision sum,
  // taken left to right.
  const float bt =
      std::exp(b * std::log(1.0f - x) + a * std::log(x) - LNGAMMA(a) + LNGAMMA(a + b) - LNGAMMA(b));
  // The fraction converges fast below the threshold; above it the symmetric
  // form I_x(a, b) = 1 - I_(1-x)(b, a) is used. Strict, so x on the threshold
  // takes the symmetric form.
  if (x < (a + 1.0f) / ((a + 2.0f) + b)) {
    const BetaResult fraction = BETAFRAC(a, b, x);
    return {bt * fraction.value / a, fraction.converged};
  }
  const BetaResult fraction = BETAFRAC(b, a, 1.0f - x);
  return {1.0f - bt * fraction.value / b, fraction.converged};
}

float FSTAT(float ssrR, float ssrU, std::int32_t dfDen, std::int32_t dfNum) {
  const float u = (ssrR - ssrU) / static_cast<float>(dfNum);
  const float v = ssrU / static_cast<float>(dfDen);
  return u / v;
}

BetaResult FPROB(float F, std::int32_t dfNum, std::int32_t dfDen) {
  const float num = static_cast<float>(dfNum);
  const float den = static_cast<float>(dfDen);
  const float x = den / (std::fabs(F) * num + den);
  return BETAI(0.5f * den, 0.5f * num, x);
}

BetaResult TPROB(float t, std::int32_t df) {
  const float dof = static_cast<float>(df);
  const float x = dof / (t * t + dof);
  return BETAI(0.5f * dof, 0.5f, x);
}

}  // namespace numeric
