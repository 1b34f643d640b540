// Index heap sort and interpolated quantiles of the split statistics.
#include "numeric/order_statistics.h"

#include <algorithm>
#include <cmath>

namespace numeric {

// Each level is its own literal, so that every one is the single-precision
// value nearest its decimal (a running sum of 0.05 would drift).
const float kQuantileProbabilities[kNumQuantiles] = {
    0.0f,  0.05f, 0.10f, 0.15f, 0.20f, 0.25f, 0.30f, 0.35f, 0.40f, 0.45f, 0.50f,
    0.55f, 0.60f, 0.65f, 0.70f, 0.75f, 0.80f, 0.85f, 0.90f, 0.95f, 1.0f};

namespace {

// The arrays are stored from 0, the values are numbered from 1: indx holds
// value numbers, and k below is always a one-based position.
class IndexHeap {
 public:
  IndexHeap(std::int32_t* indx, const float* arr) : indx_(indx), arr_(arr) {}

  std::int32_t& at(std::int32_t k) { return indx_[k - 1]; }
  float key(std::int32_t k) const { return arr_[indx_[k - 1] - 1]; }
  float value(std::int32_t number) const { return arr_[number - 1]; }

  // Drops value number t, with key q, into the heap at position l of the
  // heap occupying positions 1 .. ir, moving larger children up. Invariant:
  // the positions passed on the way from l down to i hold keys greater than q.
  void sift_down(std::int32_t t, float q, std::int32_t l, std::int32_t ir) {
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
  const float* arr_;
};

// Heap sort of indx(1 .. n) keyed on arr; n >= 2. The comparisons are strict,
// which fixes where equal values end up.
void heap_sort(IndexHeap& heap, std::int32_t n) {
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
QuantileRanks ranks_of(std::int32_t n, float p) {
  if (p >= 1.0f) return {n, n};
  if (p <= 0.0f) return {1, 1};
  const float d = p * static_cast<float>(n + 1);
  const auto e = static_cast<std::int32_t>(d);
  return {std::min(std::max(e, 1), n), std::min(e + 1, n)};
}

// Linear interpolation between the neighbouring order statistics, in single
// precision, the upper product added first. key(i) is the i-th smallest
// value, i counted from 1.
template <class Key>
float quantile(const Key& key, std::int32_t n, float p) {
  if (p >= 1.0f) return key(n);
  if (p <= 0.0f) return key(1);
  const float d = p * static_cast<float>(n + 1);
  const float f = d - static_cast<float>(static_cast<std::int32_t>(d));
  const QuantileRanks r = ranks_of(n, p);
  return key(r.upper) * f + (1.0f - f) * key(r.lower);
}

}  // namespace

void SORT(std::int32_t* indx, const float* arr, std::int32_t n, std::int32_t m, const float* prob,
          float* quant) {
  if (n == 1) {
    std::fill(quant, quant + m, arr[0]);
    return;
  }
  IndexHeap heap(indx, arr);
  heap_sort(heap, n);
  auto key = [&heap](std::int32_t i) { return heap.key(i); };
  for (std::int32_t i = 0; i < m; ++i) quant[i] = quantile(key, n, prob[i]);
}

void order_statistics(const float* arr, std::int32_t n, float* sorted, std::int32_t* indx,
                      float* quant) {
  // A single value is every quantile as it stands, which interpolating it
  // with itself need not reproduce. NaN has no place in std::sort's order,
  // and the two zeros compare equal but may print apart, so either leaves
  // the order to the heap sort.
  auto unordered = [](float v) { return std::isnan(v) || (v == 0.0f && std::signbit(v)); };
  if (n == 1 || std::any_of(arr, arr + n, unordered)) {
    SORT(indx, arr, n, kNumQuantiles, kQuantileProbabilities, quant);
    return;
  }
  std::copy(arr, arr + n, sorted);
  std::sort(sorted, sorted + n);
  sorted_quantiles(sorted, n, quant);
}

void sorted_quantiles(const float* sorted, std::int32_t n, float* quant) {
  if (n == 1) {
    std::fill(quant, quant + kNumQuantiles, sorted[0]);
    return;
  }
  auto key = [sorted](std::int32_t i) { return sorted[i - 1]; };
  for (int i = 0; i < kNumQuantiles; ++i) quant[i] = quantile(key, n, kQuantileProbabilities[i]);
}

QuantileRanks quantile_ranks(std::int32_t n, int i) {
  return ranks_of(n, kQuantileProbabilities[i]);
}

float quantile_of_equal_values(float v, std::int32_t n, int i) {
  if (n == 1) return v;
  return quantile([v](std::int32_t) { return v; }, n, kQuantileProbabilities[i]);
}

}  // namespace numeric
