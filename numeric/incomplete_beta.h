// The incomplete beta function and the F and t tail probabilities built on it.
#pragma once

#include <cstdint>

namespace numeric {

// A value of the continued fraction, or of what is built on it, with
// whether the fraction met its tolerance. A fraction that did not is
// reported to the user by whoever shows the value, with kNoConvergence.
struct BetaResult {
  float value;
  bool converged;
};

inline constexpr const char* kNoConvergence = "A or B too big, or ITMAX too small";

// ln Gamma(xx) for xx > 0: the series is evaluated in double precision and the
// result rounded to single.
float LNGAMMA(float xx);

// Continued-fraction factor of I_x(a, b), single precision, for a, b > 0 and
// 0 < x < 1. Without convergence after 100 steps it returns its last
// estimate, marked as not converged.
BetaResult BETAFRAC(float a, float b, float x);

// The regularized incomplete beta function I_x(a, b), single precision, with x
// clamped into [1.0e-5, 0.99999] at both ends.
BetaResult BETAI(float a, float b, float x);

// F = ((ssrR - ssrU) / dfNum) / (ssrU / dfDen) in single precision; nothing is
// tested, so a zero ssrU gives an infinite or NaN statistic.
float FSTAT(float ssrR, float ssrU, std::int32_t dfDen, std::int32_t dfNum);

// Prob(F(dfNum, dfDen) > |F|).
BetaResult FPROB(float F, std::int32_t dfNum, std::int32_t dfDen);

// Prob(|T(df)| > |t|).
BetaResult TPROB(float t, std::int32_t df);

}  // namespace numeric
