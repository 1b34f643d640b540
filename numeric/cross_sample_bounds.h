// Certified enclosures of a split point's cross-sample sums of squares and
// of its F(tau), from cross products instead of residuals, for the sums the
// kernels keep in single and in double precision.
//
// What is bounded. A cross-sample sum SS is the value of the precision Real
// (float or double) that the exact kernel forms: for t = 1 .. n in ascending
// order, s <- s + e(t)*e(t) in Real, where e(t) is built from y(t) and the m
// columns of x(t) under a coefficient vector b (the other part's estimate,
// values of Real):
//   single: e <- single(y(t)); for j = 1 .. m: e <- single(double(e) - b(j) x(t, j)),
//   double: e <- y(t);         for j = 1 .. m: e <- e - b(j) x(t, j),
// the product and the difference rounded to double. Rows 1 .. tau use one
// vector, rows tau + 1 .. n the other. F(tau) is FSTAT of the restricted and
// the unrestricted SS in Real: ((R - U)/q)/(U/d), q = numcause, d = n - k.
//
// Units: w is Real's unit roundoff, 2^-24 in single and 2^-53 in double;
// v = 2^-53 that of the double operations inside a residual. Any rounding to
// nearest of a value z gives z(1 + a) + c with |a| <= w or v and |c| <=
// 2^-150 (single) or 2^-1075 (double), c non-zero only on underflow; sums of
// two values that underflow are exact. The floors for underflow below are
// single's, which bound double's as well.
//
// Let r(t) = y(t) - sum_j b(j) x(t, j) in real arithmetic, Q = sum_t r(t)^2,
// and A(t) = |y(t)| + sum_j |b(j) x(t, j)|.
//
// 1. One residual. Every partial residual is at most A(t)(1 + 40 w) in size
//    (m <= 39). In single, the first step adds w |y(t)| and step j three
//    roundings: of the product (v |b(j) x(t, j)|), of the difference (v
//    times its operands) and of the single result (w times it); the double
//    ones add at most (m + 2) v A(t) in all, which the 2^-16 below absorbs.
//    In double, y(t) is exact and step j adds two roundings: of the product
//    (v |b(j) x(t, j)|, at most v A(t) over all j) and of the difference (v
//    times its operands, at most v A(t)(1 + 2^-45)). Either way, by induction
//      |e(t) - r(t)| <= kappa(m) A(t) + (m + 1) 2^-148,
//      kappa(m) = (m + 1) w (1 + 2^-16).
// 2. One part P. With weights w_0 = Fy, w_j = |b(j)| Fj, where Fy and Fj
//    bound ||y|| and ||x_j|| over the whole sample from above, Cauchy-Schwarz
//    gives A(t)^2 <= (sum_i w_i)(y(t)^2 / Fy + sum_j |b(j)| x(t, j)^2 / Fj)
//    for every t, so that
//      sum_P A(t)^2 <= M_P^2 = Mf (||y||_P^2 / Fy + sum_j |b(j)| ||x_j||_P^2 / Fj),
//      Mf = Fy + sum_j |b(j)| Fj,
//    the squared norms over P taken from the diagonals of the cross
//    products: each part's computed diagonal, plus 2^-38 times the whole
//    sample's and 2^-1000 for underflow, bounds the exact square from
//    above (see 5); Fy and Fj are such bounds' roots, so never 0. The
//    errors eps(t) = e(t) - r(t) of both parts then have
//      ||eps|| <= kappa(m) (M_1 + M_2) + (m + 1) 2^-148 2 n^(1/2).
// 3. Squares. With G = sum_t e(t)^2, ||e|| lies within ||eps|| of ||r|| =
//    Q^(1/2): (Q^(1/2) - ||eps||)^2 <= G <= (Q^(1/2) + ||eps||)^2 (the
//    lower end 0 when the difference is negative). Each square rounded to
//    Real, q(t), adds w e(t)^2 + 2^-150, so sum_t q(t) lies in
//    [(1 - w) G - n 2^-150, (1 + w) G + n 2^-150].
// 4. The running sum. Its terms are not negative, so every partial sum s_t
//    is at most (1 + w)^t sum_{i<=t} q(i), and the roundings of the n
//    additions add at most w n (1 + w)^n sum_t q(t) <= w n (1 + 2^-11) sum_t q(t)
//    (n <= 4000).
// 5. Q from cross products. Q = y'y - 2 b'X'y + b'X'X b, summed over each
//    part, evaluated in double from the running cross products (the second
//    part's sums taken directly, the first part's as the whole sample's
//    minus the second part's). Each computed sum is within 2^-39 of its
//    terms' magnitudes over the whole sample, which Cauchy-Schwarz bounds by
//    the products of whole-sample norms; the evaluation of the form adds at
//    most 2^-46 of the magnitudes of its terms. Both together are at most
//    2^-38 Mf^2 per part. The cross products are double in either
//    precision, so this term is the same for both. In double it is the
//    widest: since Q and M_P^2 are at most Mf^2, the terms of 1 to 4 come
//    to at most some 2^-41 of Mf^2.
// 6. F. With D = R - U, the three roundings to Real of FSTAT's quotients
//    and the one of its difference give F = (d/q)(D/U) theta with theta
//    within [1 - 5w, 1 + 5w], plus at most 2^-70 from underflow while U >=
//    2^-60. The quotient D/U is bounded at the corners of the enclosures of
//    R and U, which is the extreme since it is monotone in each; the factor
//    theta and the underflow are then added outwards. F is not evaluated at
//    the ends of the sums' intervals, since FSTAT is not monotone in them.
//
// The bounds' own arithmetic is double, rounded to nearest, in both
// precisions, and every result is widened by 2^-40 of its size. That is
// sound for double sums too, whose enclosures are some 2^-37 of Mf^2 wide:
// the steps are sums, products, quotients and roots of values that are not
// negative, a few dozen of them between one widening and the next, so that
// their relative error stays below 100 v = 2^-46; a factor 1 + c that
// double lacks (1 + 2^-53, 1 + 5 2^-53) is rounded up to the next double;
// and each subtraction either has an error term of its own (D, 6) or takes
// away a term that 5 and 2 bound with room to spare (twice the 2^-39 +
// 2^-46 they need), far more than its rounding. Directed rounding would
// need the kernels' rounding mode switched and their files compiled for
// it, and long double would not vectorise; neither would narrow the
// enclosures, whose width the cross products' 2^-38 sets.
//
// Assumptions: no overflow or NaN anywhere. When a whole-sample norm is
// 2^60 or more, an enclosure of SS reaches 2^120, U may be below 2^-60, F's
// reaches 2^100 in size, or anything is not finite, the result is kUnbounded,
// which decides nothing: the caller then computes F(tau) exactly.
//
// The kernels' bound_lanes (kernel_bodies.h) evaluate these steps, four
// split points side by side; this file holds what they share.
#pragma once

#include <concepts>
#include <limits>

#include "numeric/dimensions.h"
#include "numeric/real_type.h"

namespace numeric {

struct Interval {
  double lo;
  double hi;

  bool bounded() const { return lo > -std::numeric_limits<double>::infinity(); }
};

inline constexpr Interval kUnbounded = {-std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::infinity()};

// Fy and Fj of 2 above, j = 0 .. k-1, with their reciprocals.
struct ColumnNorms {
  double y;
  double x[kMaxColumns];
  double inverse_y;
  double inverse_x[kMaxColumns];
};

// The constants of the derivation above.
namespace bounds {
inline constexpr double kSumSlack = 0x1p-38;  // a computed sum's error, of the whole sample's (5)
inline constexpr double kSquareFloor = 0x1p-1000;  // a sum of squares' underflow (2)
inline constexpr double kOwnSlack = 0x1p-40;       // the bounds' own arithmetic
inline constexpr double kLargestNorm = 0x1p60;
inline constexpr double kLargestSum = 0x1p120;
inline constexpr double kSmallestDenominator = 0x1p-60;
inline constexpr double kLargestF = 0x1p100;

// 1 + c and 1 - c (0 < c < 2^-2) rounded outwards to doubles: the nearest
// double may lie on the wrong side, as 1 for 1 + 2^-53 does.
constexpr double one_plus(double c) {
  const double nearest = 1.0 + c;
  return nearest - 1.0 < c ? nearest + 0x1p-52 : nearest;
}
constexpr double one_minus(double c) {
  const double nearest = 1.0 - c;
  return 1.0 - nearest < c ? nearest - 0x1p-53 : nearest;
}

// The factors of 1, 3, 4 and 6 for sums kept in Real, w its unit roundoff.
template <RealType Real>
struct Rounding {
  static constexpr double unit = std::same_as<Real, float> ? 0x1p-24 : 0x1p-53;
  // kappa(m) of 1.
  static constexpr double residual(int m) { return (m + 1) * unit * (1.0 + 0x1p-16); }
  // 1 - w and 1 + w of the rounded squares (3).
  static constexpr double square_lo = one_minus(unit);
  static constexpr double square_hi = one_plus(unit);
  // w n (1 + 2^-11), the running sum's share of its terms (4).
  static constexpr double additions(int n) { return unit * n * (1.0 + 0x1p-11); }
  // The ends of theta (6).
  static constexpr double theta_lo = one_minus(5.0 * unit);
  static constexpr double theta_hi = one_plus(5.0 * unit);
};
}  // namespace bounds

// The norms over the whole sample from its computed sums: the lower
// triangle of X'X with row stride kMaxColumns, X'y unused, and y'y.
ColumnNorms whole_sample_norms(const double* xx, double yy, int k);

}  // namespace numeric
