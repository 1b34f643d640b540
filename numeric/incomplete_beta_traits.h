// What the single- and double-precision incomplete beta function differ in,
// so that each routine of incomplete_beta.h has one body for both.
#pragma once

#include <cfloat>
#include <cmath>
#include <optional>

#include "numeric/incomplete_beta.h"
#include "numeric/real_math.h"

namespace numeric {

template <RealType Real>
struct IncompleteBetaTraits;

// The program's own results, to the bit: a tolerance near single precision,
// the series LNGAMMA and clamped ends.
template <>
struct IncompleteBetaTraits<float> {
  // Most steps of the continued fraction before it gives up.
  static constexpr int kMaxIterations = 100;
  // Relative change of the estimate below which the fraction has converged.
  static constexpr float kTolerance = 3.0e-7f;

  static float log_gamma(float x) { return LNGAMMA(x); }

  // No end is answered without the fraction...
  static std::optional<float> end_value(float, float) { return std::nullopt; }

  // ...instead x this close to 0 or 1 is moved to the clamp, where the
  // prefactor's logarithms stay finite...
  static float clamped(float x) {
    constexpr float kClampDistance = 1.0e-5f;
    if (std::fabs(x) <= kClampDistance) x = 1.0e-5f;
    if (std::fabs(x - 1.0f) <= kClampDistance) x = 0.99999f;
    return x;
  }

  // ...and 1 - x is taken from the clamped x, whatever the caller knew.
  static float complement(float x, float) { return 1.0f - x; }
};

// Double precision. The prefactor's three log-gamma values cancel to about
// an ulp of theirs, so that a tail probability is good to about 1e-12 at a
// thousand degrees of freedom, 1e-11 at 1e4, 1e-10 at 1e5 and 5e-10 at 1e6.
template <>
struct IncompleteBetaTraits<double> {
  // The steps grow about as 2 sqrt(max(a, b)) near the threshold between
  // the two forms, where the fraction is slowest: 1800 at a = 1e6 and 6600 at
  // a = 1e7 for a small b, so that 10000 reach tails with degrees of freedom
  // up to 2e7.
  static constexpr int kMaxIterations = 10000;
  // Four units in the last place. Where the fraction is slow its own rounding
  // moves the estimate by about an ulp a step, and a tighter tolerance waits
  // for a step that happens to move it less: at a = 1e6 one ulp takes 4400
  // steps instead of 1800. The fraction's error when it stops, about its last
  // change, stays well below what the log-gamma values leave.
  static constexpr double kTolerance = 4.0 * DBL_EPSILON;

  static double log_gamma(double x) { return real_log_gamma(x); }

  // I_x(a, b) is the distribution function of Beta(a, b), which is 0 up to
  // x = 0 and 1 from x = 1 (1 - x = 0): an F or t of 0 has probability 1
  // exactly and an infinite one 0.
  static std::optional<double> end_value(double x, double complement) {
    if (x <= 0.0) return 0.0;
    if (complement <= 0.0) return 1.0;
    return std::nullopt;
  }

  static double clamped(double x) { return x; }

  // 1 - x as the caller formed it: for a small F or t it holds the digits
  // that x, near 1, has lost, and on which the probability's distance from
  // 1 depends.
  static double complement(double, double given) { return given; }
};

}  // namespace numeric
