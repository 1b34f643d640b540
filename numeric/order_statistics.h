// Index heap sort and interpolated quantiles of the split statistics.
#pragma once

#include <cstdint>

namespace numeric {

// The 21 probabilities of the order statistics: 0, 0.05, ..., 0.95, 1.
inline constexpr int kNumQuantiles = 21;
extern const float kQuantileProbabilities[kNumQuantiles];

// Sorts arr[0 .. n-1] indirectly: on return indx holds a permutation of 1 .. n
// (one-based, as the values are numbered) with arr[indx[0]-1] <= arr[indx[1]-1]
// <= ... ; arr is not modified. Then quant[i] receives the quantile of arr at
// probability prob[i], i = 0 .. m-1, in single precision. n >= 1; with n = 1
// indx is left untouched and every quantile is arr[0].
void SORT(std::int32_t* indx, const float* arr, std::int32_t n, std::int32_t m, const float* prob,
          float* quant);

// The kNumQuantiles quantiles of arr[0 .. n-1] at kQuantileProbabilities,
// exactly as SORT gives them. They depend only on the sorted values, so when
// no value is NaN or -0 the values are sorted by std::sort into
// sorted[0 .. n-1]; otherwise SORT's heap sort orders them through indx[0 .. n-1].
void order_statistics(const float* arr, std::int32_t n, float* sorted, std::int32_t* indx,
                      float* quant);

// The kNumQuantiles quantiles of sorted[0 .. n-1], values in ascending
// order, as order_statistics gives them for values of that order. Each is
// a non-decreasing function of every sorted value, so quantiles of
// lower and upper bounds of the values bound theirs.
void sorted_quantiles(const float* sorted, std::int32_t n, float* quant);

// The one-based positions in the sorted values of the two order statistics
// that quantile i interpolates between (lower <= upper).
struct QuantileRanks {
  std::int32_t lower;
  std::int32_t upper;
};
QuantileRanks quantile_ranks(std::int32_t n, int i);

// Quantile i of n values that all equal v, as sorted_quantiles gives it
// (interpolating v with itself need not give v).
float quantile_of_equal_values(float v, std::int32_t n, int i);

}  // namespace numeric
