// The incomplete beta function and the F and t tail probabilities built on it,
// in single precision (the program's results) and in double.
#pragma once

#include <cstdint>

#include "numeric/real_type.h"

namespace numeric {

// A value of the continued fraction, or of what is built on it, with
// whether the fraction met its tolerance. A fraction that did not is
// reported to the user by whoever shows the value, with kNoConvergence.
template <RealType Real>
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
template <RealType Real>
BasicBetaResult<Real> BETAFRAC(Real a, Real b, Real x);

// The regularized incomplete beta function I_x(a, b). In single precision x
// is clamped into [1.0e-5, 0.99999] at both ends; in double, x at or below 0
// gives 0 and x at or above 1 gives 1, exactly.
template <RealType Real>
BasicBetaResult<Real> BETAI(Real a, Real b, Real x);

// F = ((ssrR - ssrU) / dfNum) / (ssrU / dfDen); nothing is tested, so a zero
// ssrU gives an infinite or NaN statistic.
template <RealType Real>
Real FSTAT(Real ssrR, Real ssrU, std::int32_t dfDen, std::int32_t dfNum);

// Prob(F(dfNum, dfDen) > |F|).
template <RealType Real>
BasicBetaResult<Real> FPROB(Real F, std::int32_t dfNum, std::int32_t dfDen);

// Prob(|T(df)| > |t|).
template <RealType Real>
BasicBetaResult<Real> TPROB(Real t, std::int32_t df);

}  // namespace numeric
