// Index heap sort and interpolated quantiles of the split statistics.
#pragma once

#include <cstdint>

#include "numeric/real_type.h"

namespace numeric {

// The 21 probabilities of the order statistics: 0, 0.05, ..., 0.95, 1, each
// the value of Real nearest its decimal. Each level is its own literal, so
// that none drifts as a running sum of 0.05 would; at these 21 the double
// nearest the decimal rounds to the single nearest it.
inline constexpr int kNumQuantiles = 21;
template <RealType Real>
inline constexpr Real kQuantileProbabilitiesOf[kNumQuantiles] = {
    Real(0.0),  Real(0.05), Real(0.10), Real(0.15), Real(0.20), Real(0.25), Real(0.30),
    Real(0.35), Real(0.40), Real(0.45), Real(0.50), Real(0.55), Real(0.60), Real(0.65),
    Real(0.70), Real(0.75), Real(0.80), Real(0.85), Real(0.90), Real(0.95), Real(1.0)};
inline constexpr const float* kQuantileProbabilities = kQuantileProbabilitiesOf<float>;

// Sorts arr[0 .. n-1] indirectly: on return indx holds a permutation of 1 .. n
// (one-based, as the values are numbered) with arr[indx[0]-1] <= arr[indx[1]-1]
// <= ... ; arr is not modified. Then quant[i] receives the quantile of arr at
// probability prob[i], i = 0 .. m-1, interpolated in Real. n >= 1; with n = 1
// indx is left untouched and every quantile is arr[0].
template <RealType Real>
void SORT(std::int32_t* indx, const Real* arr, std::int32_t n, std::int32_t m, const Real* prob,
          Real* quant);

// The kNumQuantiles quantiles of arr[0 .. n-1] at kQuantileProbabilitiesOf<Real>,
// exactly as SORT gives them. They depend only on the sorted values, so when
// no value is NaN or -0 the values are sorted by std::sort into
// sorted[0 .. n-1]; otherwise SORT's heap sort orders them through indx[0 .. n-1].
template <RealType Real>
void order_statistics(const Real* arr, std::int32_t n, Real* sorted, std::int32_t* indx,
                      Real* quant);

// The kNumQuantiles quantiles of sorted[0 .. n-1], values in ascending
// order, as order_statistics gives them for values of that order. Each is
// a non-decreasing function of every sorted value, so quantiles of
// lower and upper bounds of the values bound theirs.
template <RealType Real>
void sorted_quantiles(const Real* sorted, std::int32_t n, Real* quant);

// The one-based positions in the sorted values of the two order statistics
// that quantile i interpolates between (lower <= upper).
struct QuantileRanks {
  std::int32_t lower;
  std::int32_t upper;
};
// They depend on the precision, whose probabilities differ.
template <RealType Real = float>
QuantileRanks quantile_ranks(std::int32_t n, int i);

// Quantile i of n values that all equal v, as sorted_quantiles gives it
// (interpolating v with itself need not give v).
template <RealType Real>
Real quantile_of_equal_values(Real v, std::int32_t n, int i);

}  // namespace numeric
