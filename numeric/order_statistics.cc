// Index heap sort and interpolated quantiles of the split statistics.
#include "numeric/order_statistics.h"

#include <algorithm>
#include <cmath>

namespace numeric {

namespace {

// The arrays are stored from 0, the values are numbered from 1: indx holds
// value numbers, and k below is always a one-based position.
template <RealType Real>
class IndexHeap {
 public:
  IndexHeap(std::int32_t* indx, const Real* arr) : indx_(indx), arr_(arr) {}

  std::int32_t& at(std::int32_t k) { return indx_[k - 1]; }
  Real key(std::int32_t k) const { return arr_[indx_[k - 1] - 1]; }
  Real value(std::int32_t number) const { return arr_[number - 1]; }

  // Drops value number t, with key q, into the heap at position l of the
  // heap occupying positions 1 .. ir, moving larger children up. Invariant:
  // the positions passed on the way from l down to i hold keys greater than q.
  void sift_down(std::int32_t t, Real q, std::int32_t l, std::int32_t ir) {
    std::int32_t i = l;
    std::int32_t j = l + l;
    while (j <= ir) {
      if (j < ir && key(j) < key(j + 1)) ++j;
      if (q < key(j)) {
        at(i) = at(j);
        i = j;
        j = j + j;
      } else {
        j = ir + 1;
      }
    }
    at(i) = t;
  }

 private:
  std::int32_t* indx_;
  const Real* arr_;
};

// Heap sort of indx(1 .. n) keyed on arr; n >= 2. The comparisons are strict,
// which fixes where equal values end up.
template <RealType Real>
void heap_sort(IndexHeap<Real>& heap, std::int32_t n) {
  for (std::int32_t j = 1; j <= n; ++j) heap.at(j) = j;
  std::int32_t l = n / 2 + 1;
  std::int32_t ir = n;
  for (;;) {
    std::int32_t t;
    if (l > 1) {
      --l;
      t = heap.at(l);
    } else {
      t = heap.at(ir);
      heap.at(ir) = heap.at(1);
      --ir;
      if (ir == 1) {
        heap.at(1) = t;
        return;
      }
    }
    heap.sift_down(t, heap.value(t), l, ir);
  }
}

// The neighbouring order statistics of probability p, at position p·(n + 1).
template <RealType Real>
QuantileRanks ranks_of(std::int32_t n, Real p) {
  if (p >= Real(1)) return {n, n};
  if (p <= Real(0)) return {1, 1};
  const Real d = p * static_cast<Real>(n + 1);
  const auto e = static_cast<std::int32_t>(d);
  return {std::min(std::max(e, 1), n), std::min(e + 1, n)};
}

// Linear interpolation between the neighbouring order statistics, in Real,
// the upper product added first. key(i) is the i-th smallest value, i
// counted from 1.
template <RealType Real, class Key>
Real quantile(const Key& key, std::int32_t n, Real p) {
  if (p >= Real(1)) return key(n);
  if (p <= Real(0)) return key(1);
  const Real d = p * static_cast<Real>(n + 1);
  const Real f = d - static_cast<Real>(static_cast<std::int32_t>(d));
  const QuantileRanks r = ranks_of(n, p);
  return key(r.upper) * f + (Real(1) - f) * key(r.lower);
}

}  // namespace

template <RealType Real>
void SORT(std::int32_t* indx, const Real* arr, std::int32_t n, std::int32_t m, const Real* prob,
          Real* quant) {
  if (n == 1) {
    std::fill(quant, quant + m, arr[0]);
    return;
  }
  IndexHeap<Real> heap(indx, arr);
  heap_sort(heap, n);
  auto key = [&heap](std::int32_t i) { return heap.key(i); };
  for (std::int32_t i = 0; i < m; ++i) quant[i] = quantile(key, n, prob[i]);
}

template <RealType Real>
void order_statistics(const Real* arr, std::int32_t n, Real* sorted, std::int32_t* indx,
                      Real* quant) {
  // A single value is every quantile as it stands, which interpolating it
  // with itself need not reproduce. NaN has no place in std::sort's order,
  // and the two zeros compare equal but may print apart, so either leaves
  // the order to the heap sort.
  auto unordered = [](Real v) { return std::isnan(v) || (v == Real(0) && std::signbit(v)); };
  if (n == 1 || std::any_of(arr, arr + n, unordered)) {
    SORT(indx, arr, n, kNumQuantiles, kQuantileProbabilitiesOf<Real>, quant);
    return;
  }
  std::copy(arr, arr + n, sorted);
  std::sort(sorted, sorted + n);
  sorted_quantiles(sorted, n, quant);
}

template <RealType Real>
void sorted_quantiles(const Real* sorted, std::int32_t n, Real* quant) {
  if (n == 1) {
    std::fill(quant, quant + kNumQuantiles, sorted[0]);
    return;
  }
  auto key = [sorted](std::int32_t i) { return sorted[i - 1]; };
  for (int i = 0; i < kNumQuantiles; ++i) {
    quant[i] = quantile(key, n, kQuantileProbabilitiesOf<Real>[i]);
  }
}

template <RealType Real>
QuantileRanks quantile_ranks(std::int32_t n, int i) {
  return ranks_of(n, kQuantileProbabilitiesOf<Real>[i]);
}

template <RealType Real>
Real quantile_of_equal_values(Real v, std::int32_t n, int i) {
  if (n == 1) return v;
  return quantile([v](std::int32_t) { return v; }, n, kQuantileProbabilitiesOf<Real>[i]);
}

// Each routine in both precisions.
#define QUORVANTELIS_ORDER_STATISTICS(Real)                                                       \
  template void SORT(std::int32_t*, const Real*, std::int32_t, std::int32_t, const Real*, Real*); \
  template void order_statistics(const Real*, std::int32_t, Real*, std::int32_t*, Real*);         \
  template void sorted_quantiles(const Real*, std::int32_t, Real*);                               \
  template QuantileRanks quantile_ranks<Real>(std::int32_t, int);                                 \
  template Real quantile_of_equal_values(Real, std::int32_t, int);
QUORVANTELIS_ORDER_STATISTICS(float)
QUORVANTELIS_ORDER_STATISTICS(double)
#undef QUORVANTELIS_ORDER_STATISTICS

}  // namespace numeric
