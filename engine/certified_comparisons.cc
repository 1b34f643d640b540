// Comparisons of a generated sample decided from enclosures, exact where they do not decide.
#include "engine/certified_comparisons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "numeric/order_statistics.h"

namespace engine {
namespace {

using numeric::kNumQuantiles;

// What is known of a split point's F(tau).
enum SplitState : std::uint8_t { kEnclosed, kListed, kExact };

enum class Decision { kAbove, kNotAbove, kUndecided };

// Whether a statistic within [lo, hi] is strictly greater than `own`. A NaN
// of the sample's own is never exceeded.
Decision decide(double lo, double hi, float own) {
  if (std::isnan(own)) return Decision::kNotAbove;
  if (lo > static_cast<double>(own)) return Decision::kAbove;
  if (hi <= static_cast<double>(own)) return Decision::kNotAbove;
  return Decision::kUndecided;
}

float stand_in(Decision d) { return d == Decision::kAbove ? kDecidedAbove : kDecidedNotAbove; }

// The single values next to v on either side, so that an enclosure in
// double still encloses the single value it bounds.
float single_below(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}
float single_above(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}

class Comparisons {
 public:
  Comparisons(const TestSettings& s, const float* own, SplitStatsWorkspace& w,
              ExactSplitPoints& exact, float* row)
      : s_(s), own_(own), w_(w), exact_(exact), row_(row), nsplit_(s.nsplit()) {}

  void run() {
    w_.exact_taus.clear();
    const bool finite = split_points();
    if (!finite) {
      every_statistic_exact();
      return;
    }
    order_statistics();
    mean();
  }

 private:
  int index(int tau) const { return tau - s_.taumin; }

  void list(int tau) {
    std::uint8_t& state = w_.split_state[index(tau)];
    if (state != kEnclosed) return;
    state = kListed;
    w_.exact_taus.push_back(tau);
  }

  // The listed split points exactly; false when one is not finite.
  bool compute_listed() {
    if (w_.exact_taus.empty()) return true;
    exact_.compute(w_, row_);
    bool finite = true;
    for (const std::int32_t tau : w_.exact_taus) {
      const int i = index(tau);
      const float f = w_.split_f[i];
      w_.split_state[i] = kExact;
      w_.low[i] = f;
      w_.high[i] = f;
      finite = finite && std::isfinite(f);
    }
    w_.exact_taus.clear();
    return finite;
  }

  // Each split point's own comparison, and single bounds of every F(tau);
  // false when an exact F(tau) is not finite.
  bool split_points() {
    for (int tau = s_.taumin; tau <= s_.taumax; ++tau) {
      const int i = index(tau);
      w_.split_state[i] = kEnclosed;
      const numeric::Interval b = w_.split_bounds[i];
      if (!b.bounded()) {
        list(tau);
        continue;
      }
      w_.low[i] = single_below(b.lo);
      w_.high[i] = single_above(b.hi);
      const Decision d = decide(b.lo, b.hi, own_[split_entry(tau)]);
      if (d == Decision::kUndecided) {
        list(tau);
      } else {
        row_[split_entry(tau)] = stand_in(d);
        ++w_.tally.split_decided;
      }
    }
    w_.tally.split += nsplit_;
    return compute_listed();
  }

  void sort_bounds() {
    std::copy(w_.low.begin(), w_.low.begin() + nsplit_, w_.sorted_low.begin());
    std::copy(w_.high.begin(), w_.high.begin() + nsplit_, w_.sorted_high.begin());
    std::sort(w_.sorted_low.begin(), w_.sorted_low.begin() + nsplit_);
    std::sort(w_.sorted_high.begin(), w_.sorted_high.begin() + nsplit_);
  }

  void quantile_bounds(float* lo, float* hi) {
    sort_bounds();
    numeric::sorted_quantiles(w_.sorted_low.data(), nsplit_, lo);
    numeric::sorted_quantiles(w_.sorted_high.data(), nsplit_, hi);
  }

  void order_statistics() {
    float lo[kNumQuantiles];
    float hi[kNumQuantiles];
    quantile_bounds(lo, hi);
    // The ranges of F whose split points an undecided order statistic needs.
    float from[kNumQuantiles];
    float to[kNumQuantiles];
    int undecided[kNumQuantiles];
    int count = 0;
    for (int j = 0; j < kNumQuantiles; ++j) {
      const Decision d = decide(lo[j], hi[j], own_[quantile_entry(j)]);
      if (d != Decision::kUndecided) {
        row_[quantile_entry(j)] = stand_in(d);
        ++w_.tally.order_decided;
        continue;
      }
      const numeric::QuantileRanks r = numeric::quantile_ranks(nsplit_, j);
      from[count] = w_.sorted_low[r.lower - 1];
      to[count] = w_.sorted_high[r.upper - 1];
      undecided[count++] = j;
    }
    w_.tally.order += kNumQuantiles;
    if (count == 0) return;
    for (int tau = s_.taumin; tau <= s_.taumax; ++tau) {
      const int i = index(tau);
      for (int c = 0; c < count; ++c) {
        if (w_.high[i] >= from[c] && w_.low[i] <= to[c]) {
          list(tau);
          break;
        }
      }
    }
    compute_listed();
    quantile_bounds(lo, hi);
    for (int c = 0; c < count; ++c) {
      const int j = undecided[c];
      // Both ends now give the exact order statistic; anything else would
      // be a fault of the enclosures, and the exact values settle it.
      if (!(lo[j] == hi[j])) {
        every_statistic_exact();
        return;
      }
      row_[quantile_entry(j)] = lo[j];
    }
  }

  // The weighted mean as order_statistics_and_mean sums it, of the values
  // given for each split point.
  template <class Value>
  float weighted_sum(Value&& value) const {
    float sum = 0.0f;
    for (int tau = s_.taumin; tau <= s_.taumax; ++tau) sum += s_.weight[tau] * value(tau, s_.weight[tau]);
    return sum;
  }

  void mean() {
    const float lo = weighted_sum([this](int tau, float w) {
      return w >= 0.0f ? w_.low[index(tau)] : w_.high[index(tau)];
    });
    const float hi = weighted_sum([this](int tau, float w) {
      return w >= 0.0f ? w_.high[index(tau)] : w_.low[index(tau)];
    });
    ++w_.tally.mean;
    const Decision d = decide(lo, hi, own_[kMeanEntry]);
    if (d != Decision::kUndecided) {
      row_[kMeanEntry] = stand_in(d);
      ++w_.tally.mean_decided;
      return;
    }
    list_the_rest();
    compute_listed();
    row_[kMeanEntry] = weighted_sum([this](int tau, float) { return w_.split_f[index(tau)]; });
  }

  void list_the_rest() {
    for (int tau = s_.taumin; tau <= s_.taumax; ++tau) list(tau);
  }

  // The order statistics and the mean of the exact F(tau), as an exact row has them.
  void every_statistic_exact() {
    list_the_rest();
    compute_listed();
    order_statistics_and_mean(s_, w_, row_);
  }

  const TestSettings& s_;
  const float* own_;
  SplitStatsWorkspace& w_;
  ExactSplitPoints& exact_;
  float* row_;
  int nsplit_;
};

}  // namespace

void LocalSplitPoints::compute(SplitStatsWorkspace& work, float* row) {
  split_statistics(design_, settings_, work, 0, split_groups(work), work.group, row);
}

void certified_comparisons(const TestSettings& settings, const float* own_row,
                           SplitStatsWorkspace& work, ExactSplitPoints& exact, float* row) {
  Comparisons(settings, own_row, work, exact, row).run();
}

void comparison_row(const RegressionDesign& design, const TestSettings& settings,
                    const float* own_row, SplitStatsWorkspace& work, float* row) {
  sample_fits(design, settings, work, row, SplitBounds::kCertified);
  LocalSplitPoints exact(design, settings);
  certified_comparisons(settings, own_row, work, exact, row);
}

}  // namespace engine
