// The incomplete beta function and the F and t tail probabilities built on it,
// in single precision (the program's results) and in double.
#pragma once

#include <concepts>
#include <cstdint>

namespace numeric {

// The two precisions the routines below are built for.
template <typename Real>
concept BetaReal = std::same_as<Real, float> || std::same_as<Real, double>;

// A value of the continued fraction, or of what is built on it, with
// whether the fraction met its tolerance. A fraction that did not is
// reported to the user by whoever shows the value, with kNoConvergence.
template <BetaReal Real>
struct BasicBetaResult {
  Real value;
  bool converged;
};
using BetaResult = BasicBetaResult<float>;

inline constexpr const char* kNoConvergence = "A or B too big, or ITMAX too small";

// ln Gamma(xx) for xx > 0: the series is evaluated in double precision and the
// result rounded to single. The double-precision routines take the library's.
float LNGAMMA(float xx);

// Continued-fraction factor of I_x(a, b), for a, b > 0 and 0 < x < 1. Without
// convergence after the precision's most steps (100 in single) it returns
// its last estimate, marked as not converged.
template <BetaReal Real>
BasicBetaResult<Real> BETAFRAC(Real a, Real b, Real x);

// The regularized incomplete beta function I_x(a, b). In single precision x
// is clamped into [1.0e-5, 0.99999] at both ends; in double, x at or below 0
// gives 0 and x at or above 1 gives 1, exactly.
template <BetaReal Real>
BasicBetaResult<Real> BETAI(Real a, Real b, Real x);

// F = ((ssrR - ssrU) / dfNum) / (ssrU / dfDen); nothing is tested, so a zero
// ssrU gives an infinite or NaN statistic.
template <BetaReal Real>
Real FSTAT(Real ssrR, Real ssrU, std::int32_t dfDen, std::int32_t dfNum);

// Prob(F(dfNum, dfDen) > |F|).
template <BetaReal Real>
BasicBetaResult<Real> FPROB(Real F, std::int32_t dfNum, std::int32_t dfDen);

// Prob(|T(df)| > |t|).
template <BetaReal Real>
BasicBetaResult<Real> TPROB(Real t, std::int32_t df);

}  // namespace numeric
