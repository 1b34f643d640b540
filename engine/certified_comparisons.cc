// Comparisons of a generated sample decided from enclosures, exact where they do not decide.
#include "engine/certified_comparisons.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "numeric/order_statistics.h"

namespace engine {

// Single-precision runs decide most comparisons from the enclosures; a
// table that lost them would only make every run slower.
static_assert(kEncloses<float>);

namespace {

using numeric::kNumQuantiles;

// What is known of a split point's F(tau).
enum SplitState : std::uint8_t { kEnclosed, kListed, kExact };

enum class Decision { kAbove, kNotAbove, kUndecided };

// Whether a statistic within [lo, hi] is strictly greater than `own`. A NaN
// of the sample's own is never exceeded.
template <numeric::RealType Real>
Decision decide(double lo, double hi, Real own) {
  if (std::isnan(own)) return Decision::kNotAbove;
  if (lo > static_cast<double>(own)) return Decision::kAbove;
  if (hi <= static_cast<double>(own)) return Decision::kNotAbove;
  return Decision::kUndecided;
}

template <numeric::RealType Real>
Real stand_in(Decision d) {
  return static_cast<Real>(d == Decision::kAbove ? kDecidedAbove : kDecidedNotAbove);
}

// The next single value towards minus infinity (f finite).
float next_down(float f) {
  if (f == 0.0f) return -std::numeric_limits<float>::denorm_min();
  const auto bits = std::bit_cast<std::uint32_t>(f);
  return std::bit_cast<float>(f > 0.0f ? bits - 1 : bits + 1);
}

// The values of Real next to v on either side (|v| below 2^100), so that
// an enclosure in double still encloses the value of Real it bounds: in
// single precision the singles around v, in double v itself.
template <numeric::RealType Real>
Real real_below(double v);
template <>
float real_below<float>(double v) {
  const auto f = static_cast<float>(v);
  return static_cast<double>(f) > v ? next_down(f) : f;
}
template <>
double real_below<double>(double v) {
  return v;
}
template <numeric::RealType Real>
Real real_above(double v) {
  return -real_below<Real>(-v);
}

template <numeric::RealType Real>
class Comparisons {
 public:
  Comparisons(const RegressionDesign& d, const TestSettingsOf<Real>& s, const Real* own,
              SplitStatsWorkspaceOf<Real>& w, ExactSplitPointsOf<Real>& exact, Real* row)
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
      row_[kUsualFEntry] = stand_in<Real>(d);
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
      const Real f = w_.splits.split_f[i];
      w_.comparisons.split_state[i] = kExact;
      w_.comparisons.low[i] = f;
      w_.comparisons.high[i] = f;
      finite = finite && std::isfinite(f);
    }
    w_.splits.exact_taus.clear();
    return finite;
  }

  // Each split point's own comparison, and bounds in Real of every F(tau);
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
      w_.comparisons.low[i] = real_below<Real>(b.lo);
      w_.comparisons.high[i] = real_above<Real>(b.hi);
      const Decision d = decide(b.lo, b.hi, own_[split_entry(tau)]);
      if (d == Decision::kUndecided) {
        list(tau);
      } else {
        row_[split_entry(tau)] = stand_in<Real>(d);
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

  void quantile_bounds(Real* lo, Real* hi) {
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
    const Real own = own_[quantile_entry(j)];
    if (std::isnan(own)) return Decision::kNotAbove;
    const numeric::QuantileRanks r = numeric::quantile_ranks<Real>(nsplit_, j);
    const Real inf = std::numeric_limits<Real>::infinity();
    Real up = own;
    for (int step = 0; step < kSteps && !(numeric::quantile_of_equal_values(up, nsplit_, j) > own);
         ++step) {
      up = std::nextafter(up, inf);
    }
    if (numeric::quantile_of_equal_values(up, nsplit_, j) > own &&
        count_at_least(w_.comparisons.low.data(), up) >= nsplit_ - r.lower + 1) {
      return Decision::kAbove;
    }
    Real down = own;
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

  int count_at_least(const Real* v, Real bound) const {
    int count = 0;
    for (int i = 0; i < nsplit_; ++i) count += v[i] >= bound ? 1 : 0;
    return count;
  }
  int count_at_most(const Real* v, Real bound) const {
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
        row_[quantile_entry(j)] = stand_in<Real>(d);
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
    Real lo[kNumQuantiles];
    Real hi[kNumQuantiles];
    quantile_bounds(lo, hi);
    int undecided[kNumQuantiles];
    int count = 0;
    for (int c = 0; c < counted_count; ++c) {
      const int j = counted[c];
      const Decision d = decide(lo[j], hi[j], own_[quantile_entry(j)]);
      if (d == Decision::kUndecided) {
        undecided[count++] = j;
      } else {
        row_[quantile_entry(j)] = stand_in<Real>(d);
        ++w_.comparisons.tally.order_decided;
      }
    }
    if (count == 0) return;
    Real from[kNumQuantiles];
    Real to[kNumQuantiles];
    for (int c = 0; c < count; ++c) {
      const numeric::QuantileRanks r = numeric::quantile_ranks<Real>(nsplit_, undecided[c]);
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
  Real weighted_sum(Value&& value) const {
    Real sum = 0;
    for (int tau = s_.taumin; tau <= s_.taumax; ++tau)
      sum += s_.weight[tau] * value(tau, s_.weight[tau]);
    return sum;
  }

  void mean() {
    const Real lo = weighted_sum([this](int tau, Real w) {
      return w >= Real(0) ? w_.comparisons.low[index(tau)] : w_.comparisons.high[index(tau)];
    });
    const Real hi = weighted_sum([this](int tau, Real w) {
      return w >= Real(0) ? w_.comparisons.high[index(tau)] : w_.comparisons.low[index(tau)];
    });
    ++w_.comparisons.tally.mean;
    const Decision d = decide(lo, hi, own_[kMeanEntry]);
    if (d != Decision::kUndecided) {
      row_[kMeanEntry] = stand_in<Real>(d);
      ++w_.comparisons.tally.mean_decided;
      return;
    }
    list_the_rest();
    compute_listed();
    row_[kMeanEntry] =
        weighted_sum([this](int tau, Real) { return w_.splits.split_f[index(tau)]; });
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
  const TestSettingsOf<Real>& s_;
  const Real* own_;
  SplitStatsWorkspaceOf<Real>& w_;
  ExactSplitPointsOf<Real>& exact_;
  Real* row_;
  int nsplit_;
};

}  // namespace

template <numeric::RealType Real>
void LocalSplitPointsOf<Real>::compute(SplitStatsWorkspaceOf<Real>& work, Real* row) {
  split_statistics(design_, scheme_, work, 0, split_groups(work), work.splits.group, row);
}

template <numeric::RealType Real>
void certified_comparisons(const RegressionDesign& design, const TestSettingsOf<Real>& settings,
                           const Real* own_row, SplitStatsWorkspaceOf<Real>& work,
                           std::type_identity_t<ExactSplitPointsOf<Real>>& exact, Real* row) {
  Comparisons<Real>(design, settings, own_row, work, exact, row).run();
}

template <numeric::RealType Real>
void compared_statistics(const RegressionDesign& design, const TestSettingsOf<Real>& settings,
                         const Real* own_row, SplitStatsWorkspaceOf<Real>& work,
                         std::type_identity_t<ExactSplitPointsOf<Real>>& exact, Real* row) {
  if constexpr (kEncloses<Real>) {
    certified_comparisons(design, settings, own_row, work, exact, row);
  } else {
    list_formed_split_points(settings, work, row);
    if (!work.splits.exact_taus.empty()) exact.compute(work, row);
    order_statistics_and_mean(settings, work, row);
  }
}

template <numeric::RealType Real>
void comparison_row(const RegressionDesign& design, const TestSettingsOf<Real>& settings,
                    const Real* own_row, SplitStatsWorkspaceOf<Real>& work, Real* row) {
  sample_fits(design, settings, work, row, kComparisonBounds<Real>);
  LocalSplitPointsOf<Real> exact(design, settings);
  compared_statistics(design, settings, own_row, work, exact, row);
}

#define QUORVANTELIS_CERTIFIED_COMPARISONS(Real)                                                  \
  template class LocalSplitPointsOf<Real>;                                                        \
  template void certified_comparisons(const RegressionDesign&, const TestSettingsOf<Real>&,       \
                                      const Real*, SplitStatsWorkspaceOf<Real>&,                  \
                                      ExactSplitPointsOf<Real>&, Real*);                          \
  template void compared_statistics(const RegressionDesign&, const TestSettingsOf<Real>&,         \
                                    const Real*, SplitStatsWorkspaceOf<Real>&,                    \
                                    ExactSplitPointsOf<Real>&, Real*);                            \
  template void comparison_row(const RegressionDesign&, const TestSettingsOf<Real>&, const Real*, \
                               SplitStatsWorkspaceOf<Real>&, Real*);
QUORVANTELIS_CERTIFIED_COMPARISONS(float)
QUORVANTELIS_CERTIFIED_COMPARISONS(double)
#undef QUORVANTELIS_CERTIFIED_COMPARISONS

}  // namespace engine
