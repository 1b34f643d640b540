// Certified enclosures of a split point's cross-sample sums of squares and
// of its F(tau), from cross products instead of residuals.
//
// What is bounded. A cross-sample sum SS is the single-precision value the
// exact kernel forms: for t = 1 .. n in ascending order, s <- s + e(t)*e(t)
// in single, where e(t) is built from y(t) and the m columns of x(t) under a
// coefficient vector b (the other part's estimate, single values):
//   e <- single(y(t)); for j = 1 .. m: e <- single(double(e) - b(j) x(t, j)),
// the product and the difference rounded to double. Rows 1 .. tau use one
// vector, rows tau + 1 .. n the other. F(tau) is FSTAT of the restricted and
// the unrestricted SS: ((R - U)/q)/(U/d) in single, q = numcause, d = n - k.
//
// Units: u = 2^-24 (single), v = 2^-53 (double). Any rounding to nearest of
// a value w gives w(1 + a) + c with |a| <= u or v and |c| <= 2^-150 (single)
// or 2^-1075 (double), c non-zero only on underflow; sums of two floats
// that underflow are exact.
//
// Let r(t) = y(t) - sum_j b(j) x(t, j) in real arithmetic, Q = sum_t r(t)^2,
// and A(t) = |y(t)| + sum_j |b(j) x(t, j)|.
//
// 1. One residual. Step j adds to the error of e three roundings: of the
//    product (v |b(j) x(t, j)|), of the difference (v times its operands)
//    and of the single result (u times it); the first step adds u |y(t)|.
//    Every partial residual is at most A(t)(1 + 40 u) in size (m <= 39), so
//    by induction
//      |e(t) - r(t)| <= kappa(m) A(t) + (m + 1) 2^-148,
//      kappa(m) = (m + 1) u (1 + 2^-16).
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
//    single, q(t), adds u e(t)^2 + 2^-150, so sum_t q(t) lies in
//    [(1 - u) G - n 2^-150, (1 + u) G + n 2^-150].
// 4. The running sum. Its terms are not negative, so every partial sum s_t
//    is at most (1 + u)^t sum_{i<=t} q(i), and the roundings of the n
//    additions add at most u n (1 + u)^n sum_t q(t) <= u n (1 + 2^-11) sum_t q(t)
//    (n <= 4000).
// 5. Q from cross products. Q = y'y - 2 b'X'y + b'X'X b, summed over each
//    part, evaluated in double from the running cross products (the second
//    part's sums taken directly, the first part's as the whole sample's
//    minus the second part's). Each computed sum is within 2^-39 of its
//    terms' magnitudes over the whole sample, which Cauchy-Schwarz bounds by
//    the products of whole-sample norms; the evaluation of the form adds at
//    most 2^-46 of the magnitudes of its terms. Both together are at most
//    2^-38 Mf^2 per part.
// 6. F. With D = R - U, the three single roundings of FSTAT's quotients and
//    the one of its difference give F = (d/q)(D/U) theta with theta within
//    [1 - 5u, 1 + 5u], plus at most 2^-70 from underflow while U >= 2^-60.
//    The quotient D/U is bounded at the corners of the enclosures of R and
//    U, which is the extreme since it is monotone in each; the factor theta
//    and the underflow are then added outwards. F is not evaluated at the
//    ends of the sums' intervals, since FSTAT is not monotone in them.
//
// The bounds' own double arithmetic is covered by widening every result by
// 2^-40 of its size (a few dozen operations of relative error v each).
//
// Assumptions: no overflow or NaN anywhere. When a whole-sample norm is
// 2^60 or more, an enclosure of SS reaches 2^120, U may be below 2^-60, F's
// reaches 2^100 in size, or anything is not finite, the result is kUnbounded,
// which decides nothing: the caller then computes F(tau) exactly.
//
// The kernels' bound_lanes (kernel_bodies.h) evaluate these steps, four
// split points side by side; this file holds what they share.
#pragma once

#include <limits>

#include "numeric/dimensions.h"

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
inline constexpr double kSingleUnit = 0x1p-24;
inline constexpr double kSumSlack = 0x1p-38;  // a computed sum's error, of the whole sample's (5)
inline constexpr double kSquareFloor = 0x1p-1000;  // a sum of squares' underflow (2)
inline constexpr double kOwnSlack = 0x1p-40;       // the bounds' own arithmetic
inline constexpr double kLargestNorm = 0x1p60;
inline constexpr double kLargestSum = 0x1p120;
inline constexpr double kSmallestDenominator = 0x1p-60;
inline constexpr double kLargestF = 0x1p100;
}  // namespace bounds

// The norms over the whole sample from its computed sums: the lower
// triangle of X'X with row stride kMaxColumns, X'y unused, and y'y.
ColumnNorms whole_sample_norms(const double* xx, double yy, int k);

}  // namespace numeric
