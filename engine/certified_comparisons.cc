// Comparisons of a generated sample decided from enclosures, exact where they do not decide.
#include "engine/certified_comparisons.h"

#include <algorithm>
#include <bit>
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

// The next single value towards minus infinity (f finite).
float next_down(float f) {
  if (f == 0.0f) return -std::numeric_limits<float>::denorm_min();
  const auto bits = std::bit_cast<std::uint32_t>(f);
  return std::bit_cast<float>(f > 0.0f ? bits - 1 : bits + 1);
}

// The single values next to v on either side (|v| below 2^100), so that
// an enclosure in double still encloses the single value it bounds.
float single_below(double v) {
  const auto f = static_cast<float>(v);
  return static_cast<double>(f) > v ? next_down(f) : f;
}
float single_above(double v) { return -single_below(-v); }

class Comparisons {
 public:
  Comparisons(const RegressionDesign& d, const TestSettings& s, const float* own,
              SplitStatsWorkspace& w, ExactSplitPoints& exact, float* row)
      : d_(d), s_(s), own_(own), w_(w), exact_(exact), row_(row), nsplit_(s.nsplit()) {}

  void run() {
    usual_f();
    if (list_formed_split_points(s_, w_, row_) < nsplit_) {
      formed_statistics_exact();
      return;
    }
    w_.splits.exact_taus.clear();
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

  void usual_f() {
    ++w_.comparisons.tally.usual;
    const numeric::Interval b = w_.enclosures.usual_bounds;
    const Decision d = decide(b.lo, b.hi, own_[kUsualFEntry]);
    // The enclosures assume fits without aliased columns.
    if (w_.fits.prefix_aliased(d_.n) == 0 && b.bounded() && d != Decision::kUndecided) {
      row_[kUsualFEntry] = stand_in(d);
      ++w_.comparisons.tally.usual_decided;
    } else {
      usual_f_statistic(d_, w_, row_);
    }
  }

  void list(int tau) {
    std::uint8_t& state = w_.comparisons.split_state[index(tau)];
    if (state != kEnclosed) return;
    state = kListed;
    w_.splits.exact_taus.push_back(tau);
  }

  // The listed split points exactly; false when one is not finite.
  bool compute_listed() {
    if (w_.splits.exact_taus.empty()) return true;
    exact_.compute(w_, row_);
    bool finite = true;
    for (const std::int32_t tau : w_.splits.exact_taus) {
      const int i = index(tau);
      const float f = w_.splits.split_f[i];
      w_.comparisons.split_state[i] = kExact;
      w_.comparisons.low[i] = f;
      w_.comparisons.high[i] = f;
      finite = finite && std::isfinite(f);
    }
    w_.splits.exact_taus.clear();
    return finite;
  }

  // Each split point's own comparison, and single bounds of every F(tau);
  // false when an exact F(tau) is not finite.
  bool split_points() {
    for (int tau = s_.taumin; tau <= s_.taumax; ++tau) {
      const int i = index(tau);
      w_.comparisons.split_state[i] = kEnclosed;
      const numeric::Interval b = w_.enclosures.split_bounds[i];
      if (!b.bounded()) {
        list(tau);
        continue;
      }
      w_.comparisons.low[i] = single_below(b.lo);
      w_.comparisons.high[i] = single_above(b.hi);
      const Decision d = decide(b.lo, b.hi, own_[split_entry(tau)]);
      if (d == Decision::kUndecided) {
        list(tau);
      } else {
        row_[split_entry(tau)] = stand_in(d);
        ++w_.comparisons.tally.split_decided;
      }
    }
    w_.comparisons.tally.split += nsplit_;
    return compute_listed();
  }

  void sort_bounds() {
    std::copy(w_.comparisons.low.begin(), w_.comparisons.low.begin() + nsplit_,
              w_.comparisons.sorted_low.begin());
    std::copy(w_.comparisons.high.begin(), w_.comparisons.high.begin() + nsplit_,
              w_.comparisons.sorted_high.begin());
    std::sort(w_.comparisons.sorted_low.begin(), w_.comparisons.sorted_low.begin() + nsplit_);
    std::sort(w_.comparisons.sorted_high.begin(), w_.comparisons.sorted_high.begin() + nsplit_);
  }

  void quantile_bounds(float* lo, float* hi) {
    sort_bounds();
    numeric::sorted_quantiles(w_.comparisons.sorted_low.data(), nsplit_, lo);
    numeric::sorted_quantiles(w_.comparisons.sorted_high.data(), nsplit_, hi);
  }

  // Order statistic j of the split points' F is above `own` when at least
  // nsplit - lower + 1 of them are at or above a value v whose
  // interpolation with itself exceeds own: both order statistics it
  // interpolates are then at least v. It is at or below when at least
  // upper of them are at or below a v whose interpolation is at most own.
  // A few steps of one unit in the last place find such a v.
  Decision counted_decision(int j) const {
    const float own = own_[quantile_entry(j)];
    if (std::isnan(own)) return Decision::kNotAbove;
    const numeric::QuantileRanks r = numeric::quantile_ranks(nsplit_, j);
    const float inf = std::numeric_limits<float>::infinity();
    float up = own;
    for (int step = 0; step < kSteps && !(numeric::quantile_of_equal_values(up, nsplit_, j) > own);
         ++step) {
      up = std::nextafter(up, inf);
    }
    if (numeric::quantile_of_equal_values(up, nsplit_, j) > own &&
        count_at_least(w_.comparisons.low.data(), up) >= nsplit_ - r.lower + 1) {
      return Decision::kAbove;
    }
    float down = own;
    for (int step = 0;
         step < kSteps && !(numeric::quantile_of_equal_values(down, nsplit_, j) <= own); ++step) {
      down = std::nextafter(down, -inf);
    }
    if (numeric::quantile_of_equal_values(down, nsplit_, j) <= own &&
        count_at_most(w_.comparisons.high.data(), down) >= r.upper) {
      return Decision::kNotAbove;
    }
    return Decision::kUndecided;
  }

  static constexpr int kSteps = 4;

  int count_at_least(const float* v, float bound) const {
    int count = 0;
    for (int i = 0; i < nsplit_; ++i) count += v[i] >= bound ? 1 : 0;
    return count;
  }
  int count_at_most(const float* v, float bound) const {
    int count = 0;
    for (int i = 0; i < nsplit_; ++i) count += v[i] <= bound ? 1 : 0;
    return count;
  }

  void order_statistics() {
    int undecided[kNumQuantiles];
    int count = 0;
    for (int j = 0; j < kNumQuantiles; ++j) {
      const Decision d = counted_decision(j);
      if (d == Decision::kUndecided) {
        undecided[count++] = j;
      } else {
        row_[quantile_entry(j)] = stand_in(d);
        ++w_.comparisons.tally.order_decided;
      }
    }
    w_.comparisons.tally.order += kNumQuantiles;
    if (count > 0) refine_order_statistics(undecided, count);
  }

  // The order statistics the counts left undecided: first from the sorted
  // ends, then exactly. For the latter the split points whose enclosures
  // meet the range between the lower ends' order statistic below and the
  // upper ends' above are computed exactly, after which both ends give the
  // order statistic itself.
  void refine_order_statistics(const int* counted, int counted_count) {
    float lo[kNumQuantiles];
    float hi[kNumQuantiles];
    quantile_bounds(lo, hi);
    int undecided[kNumQuantiles];
    int count = 0;
    for (int c = 0; c < counted_count; ++c) {
      const int j = counted[c];
      const Decision d = decide(lo[j], hi[j], own_[quantile_entry(j)]);
      if (d == Decision::kUndecided) {
        undecided[count++] = j;
      } else {
        row_[quantile_entry(j)] = stand_in(d);
        ++w_.comparisons.tally.order_decided;
      }
    }
    if (count == 0) return;
    float from[kNumQuantiles];
    float to[kNumQuantiles];
    for (int c = 0; c < count; ++c) {
      const numeric::QuantileRanks r = numeric::quantile_ranks(nsplit_, undecided[c]);
      from[c] = w_.comparisons.sorted_low[r.lower - 1];
      to[c] = w_.comparisons.sorted_high[r.upper - 1];
    }
    for (int tau = s_.taumin; tau <= s_.taumax; ++tau) {
      const int i = index(tau);
      for (int c = 0; c < count; ++c) {
        if (w_.comparisons.high[i] >= from[c] && w_.comparisons.low[i] <= to[c]) {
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
    for (int tau = s_.taumin; tau <= s_.taumax; ++tau)
      sum += s_.weight[tau] * value(tau, s_.weight[tau]);
    return sum;
  }

  void mean() {
    const float lo = weighted_sum([this](int tau, float w) {
      return w >= 0.0f ? w_.comparisons.low[index(tau)] : w_.comparisons.high[index(tau)];
    });
    const float hi = weighted_sum([this](int tau, float w) {
      return w >= 0.0f ? w_.comparisons.high[index(tau)] : w_.comparisons.low[index(tau)];
    });
    ++w_.comparisons.tally.mean;
    const Decision d = decide(lo, hi, own_[kMeanEntry]);
    if (d != Decision::kUndecided) {
      row_[kMeanEntry] = stand_in(d);
      ++w_.comparisons.tally.mean_decided;
      return;
    }
    list_the_rest();
    compute_listed();
    row_[kMeanEntry] =
        weighted_sum([this](int tau, float) { return w_.splits.split_f[index(tau)]; });
  }

  void list_the_rest() {
    for (int tau = s_.taumin; tau <= s_.taumax; ++tau) list(tau);
  }

  // A sample some of whose F(tau) cannot be formed: the others exactly, and
  // their summaries, which then use other weights. The enclosures assume fits
  // without aliased columns, and this is rare.
  void formed_statistics_exact() {
    w_.comparisons.tally.split += nsplit_;
    w_.comparisons.tally.order += kNumQuantiles;
    ++w_.comparisons.tally.mean;
    if (!w_.splits.exact_taus.empty()) exact_.compute(w_, row_);
    w_.splits.exact_taus.clear();
    order_statistics_and_mean(s_, w_, row_);
  }

  // The order statistics and the mean of the exact F(tau), as an exact row has them.
  void every_statistic_exact() {
    list_the_rest();
    compute_listed();
    order_statistics_and_mean(s_, w_, row_);
  }

  const RegressionDesign& d_;
  const TestSettings& s_;
  const float* own_;
  SplitStatsWorkspace& w_;
  ExactSplitPoints& exact_;
  float* row_;
  int nsplit_;
};

}  // namespace

void LocalSplitPoints::compute(SplitStatsWorkspace& work, float* row) {
  split_statistics(design_, settings_, work, 0, split_groups(work), work.splits.group, row);
}

void certified_comparisons(const RegressionDesign& design, const TestSettings& settings,
                           const float* own_row, SplitStatsWorkspace& work, ExactSplitPoints& exact,
                           float* row) {
  Comparisons(design, settings, own_row, work, exact, row).run();
}

void comparison_row(const RegressionDesign& design, const TestSettings& settings,
                    const float* own_row, SplitStatsWorkspace& work, float* row) {
  sample_fits(design, settings, work, row, SplitBounds::kCertified);
  LocalSplitPoints exact(design, settings);
  certified_comparisons(design, settings, own_row, work, exact, row);
}

}  // namespace engine
