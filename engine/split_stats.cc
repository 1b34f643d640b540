// The statistics of one sample: in-sample F, MSE-F, split F(tau), order statistics and mean.
#include "engine/split_stats.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/mse_f.h"
#include "engine/own_fit_findings.h"
#include "numeric/incomplete_beta.h"
#include "numeric/order_statistics.h"

namespace engine {
namespace {

using numeric::kLanes;
using numeric::kMaxColumns;
using numeric::kSplitLanes;
using report::Layout;
using report::Value;

// Copies the running cross products of k columns into lane `lane` of the
// lane systems. It runs for every fit, so the small sizes are known at
// compile time and their copies unrolled.
template <int K>
void pack_lane_of(const numeric::CrossProducts& cp, int k, int lane, numeric::LaneSystems& s) {
  const int m = K > 0 ? K : k;
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j <= i; ++j)
      s.xx[(i * kMaxColumns + j) * kLanes + lane] = cp.xx[i * kMaxColumns + j];
    s.xy[i * kLanes + lane] = cp.xy[i];
  }
}

void pack_lane(const numeric::CrossProducts& cp, int k, int lane, numeric::LaneSystems& s) {
  switch (k) {
    case 1: return pack_lane_of<1>(cp, k, lane, s);
    case 2: return pack_lane_of<2>(cp, k, lane, s);
    case 3: return pack_lane_of<3>(cp, k, lane, s);
    case 4: return pack_lane_of<4>(cp, k, lane, s);
    case 5: return pack_lane_of<5>(cp, k, lane, s);
    case 6: return pack_lane_of<6>(cp, k, lane, s);
    case 7: return pack_lane_of<7>(cp, k, lane, s);
    case 8: return pack_lane_of<8>(cp, k, lane, s);
    case 9: return pack_lane_of<9>(cp, k, lane, s);
    case 10: return pack_lane_of<10>(cp, k, lane, s);
    default: return pack_lane_of<0>(cp, k, lane, s);
  }
}

// Solves the waiting fits of both models side by side, then hands the
// number of lanes solved to `solved`. Lanes nobody waits for repeat lane 0
// and write to spare storage.
template <class Solved>
void solve_pending(SplitStatsWorkspace& w, int k, int kr, Solved&& solved) {
  if (w.pending == 0) return;
  for (int lane = w.pending; lane < kLanes; ++lane) {
    for (int i = 0; i < k; ++i) {
      for (int j = 0; j <= i; ++j) {
        const int at = (i * kMaxColumns + j) * kLanes;
        w.systems.xx[at + lane] = w.systems.xx[at];
      }
      w.systems.xy[i * kLanes + lane] = w.systems.xy[i * kLanes];
    }
    w.pending_u[lane] = w.spare_coef[0][lane];
    w.pending_r[lane] = w.spare_coef[1][lane];
    w.pending_aliased[lane] = &w.spare_aliased[lane];
  }
  const numeric::KernelTable& kernels = numeric::kernels();
  kernels.solve_lanes(w.systems, k, w.lane_work, w.pending_u);
  if (kr > 0) kernels.solve_lanes(w.systems, kr, w.lane_work, w.pending_r);
  const unsigned aliased = kernels.aliased_lanes(w.systems, k, w.lane_work);
  for (int lane = 0; lane < kLanes; ++lane) *w.pending_aliased[lane] = (aliased >> lane) & 1u;
  solved(w.pending);
  w.pending = 0;
}

void nothing_more(int) {}

// Queues the fits of both models on the running cross products, and the
// check of their columns for aliasing.
template <class Solved>
void fit_both_models(SplitStatsWorkspace& w, int k, int kr, float* unrestricted, float* restricted,
                     std::uint8_t* aliased, Solved&& solved) {
  pack_lane(w.running, k, w.pending, w.systems);
  w.pending_u[w.pending] = unrestricted;
  w.pending_r[w.pending] = restricted;
  w.pending_aliased[w.pending] = aliased;
  if (++w.pending == kLanes) solve_pending(w, k, kr, solved);
}

void add_observation(const RegressionDesign& d, int t, SplitStatsWorkspace& w) {
  numeric::gather_row(d.x, d.ld, t - 1, d.numreg, w.row_values);
  const double yt = d.y[t - 1];
  numeric::kernels().add_row(w.running, w.row_values, yt, d.numreg);
  w.running_yy += yt * yt;
}

void start_sums(SplitStatsWorkspace& w, int k) {
  w.running.clear(k);
  w.running_yy = 0.0;
}

// Fits on observations 1 .. t for every t that is a split point, a forecast
// origin or the whole sample. The cross products grow one observation at a
// time in ascending order, which is the order a fresh sum over 1 .. t takes.
void fit_first_parts(const RegressionDesign& d, const TestSettings& s, SplitStatsWorkspace& w) {
  const int k = d.numreg;
  const int kr = d.restricted_columns();
  const int first_origin = first_forecast_origin(d.n, k);
  start_sums(w, k);
  for (int t = 1; t <= d.n; ++t) {
    add_observation(d, t, w);
    if ((t >= s.taumin && t <= s.taumax) || t >= first_origin) {
      fit_both_models(w, k, kr, w.prefix_u(t), w.prefix_r(t), &w.prefix_aliased(t), nothing_more);
    }
  }
  solve_pending(w, k, kr, nothing_more);
}

void keep_whole_sample_sums(int k, SplitStatsWorkspace& w) {
  for (int i = 0; i < k; ++i) {
    std::copy(w.running.xx + i * kMaxColumns, w.running.xx + i * kMaxColumns + i + 1,
              w.full.xx + i * kMaxColumns);
    w.full.xy[i] = w.running.xy[i];
  }
  w.full_yy = w.running_yy;
  w.full_norms = numeric::whole_sample_norms(w.full.xx, w.full_yy, k);
}

// What the enclosures read besides each lane's part and fits: the whole
// sample's sums and the design's sizes, with the second parts' sums in `second`.
numeric::LaneBoundInputs bound_inputs(const RegressionDesign& d, const numeric::LaneSystems& second,
                                      const SplitStatsWorkspace& w) {
  numeric::LaneBoundInputs in;
  in.second = &second;
  in.full_xx = w.full.xx;
  in.full_xy = w.full.xy;
  in.full_yy = w.full_yy;
  in.full_norms = &w.full_norms;
  in.n = d.n;
  in.k = d.numreg;
  in.kr = d.restricted_columns();
  in.df_num = d.numcause;
  return in;
}

// The enclosures of F(tau) for the second parts just solved in lanes
// 0 .. lanes - 1; the lanes after them repeat lane 0, as the systems do.
void bound_split_lanes(const RegressionDesign& d, const TestSettings& s, int lanes,
                       SplitStatsWorkspace& w) {
  numeric::LaneBoundInputs in = bound_inputs(d, w.systems, w);
  for (int lane = 0; lane < kLanes; ++lane) {
    const int from = lane < lanes ? lane : 0;
    const int tau = w.pending_tau[from];
    in.second_yy[lane] = w.pending_yy[from];
    in.tau[lane] = tau;
    in.first_u[lane] = w.prefix_u(tau);
    in.first_r[lane] = w.prefix_r(tau);
    in.second_u[lane] = w.pending_u[from];
    in.second_r[lane] = w.pending_r[from];
  }
  numeric::Interval f[kLanes];
  numeric::kernels().bound_lanes(in, f);
  for (int lane = 0; lane < lanes; ++lane) w.split_bounds[w.pending_tau[lane] - s.taumin] = f[lane];
}

// Fits on observations tau + 1 .. n for every split point tau. The cross
// products grow from observation n downwards; the order of the sums in the
// normal equations is free, and this one costs a single pass.
void fit_second_parts(const RegressionDesign& d, const TestSettings& s, SplitBounds bounds,
                      SplitStatsWorkspace& w) {
  const int k = d.numreg;
  const int kr = d.restricted_columns();
  auto solved = [&](int lanes) {
    if (bounds == SplitBounds::kCertified) bound_split_lanes(d, s, lanes, w);
  };
  start_sums(w, k);
  for (int t = d.n; t > s.taumin; --t) {
    add_observation(d, t, w);
    const int tau = t - 1;
    if (tau <= s.taumax) {
      w.pending_tau[w.pending] = tau;
      w.pending_yy[w.pending] = w.running_yy;
      fit_both_models(w, k, kr, w.suffix_u(s, tau), w.suffix_r(s, tau), &w.suffix_aliased(s, tau),
                      solved);
    }
  }
  solve_pending(w, k, kr, solved);
}

// The sums of squared residuals of the whole-sample fits of both models.
ModelSums whole_sample_sums(const RegressionDesign& d, SplitStatsWorkspace& w) {
  const int n = d.n;
  numeric::form_residuals(d.y, d.x, d.ld, n, d.numreg, w.prefix_u(n), w.resid_u.data());
  numeric::form_residuals(d.y, d.x, d.ld, n, d.restricted_columns(), w.prefix_r(n),
                          w.resid_r.data());
  return {numeric::sum_of_squares(w.resid_u.data(), n),
          numeric::sum_of_squares(w.resid_r.data(), n)};
}

// The enclosure of the in-sample F: the whole sample as a first part
// under its own fits, with a second part of no rows.
void bound_usual_f(const RegressionDesign& d, SplitStatsWorkspace& w) {
  numeric::LaneBoundInputs in = bound_inputs(d, w.no_rows, w);
  for (int lane = 0; lane < kLanes; ++lane) {
    in.second_yy[lane] = 0.0;
    in.tau[lane] = d.n;
    in.first_u[lane] = in.second_u[lane] = w.prefix_u(d.n);
    in.first_r[lane] = in.second_r[lane] = w.prefix_r(d.n);
  }
  numeric::Interval f[kLanes];
  numeric::kernels().bound_lanes(in, f);
  w.usual_bounds = f[0];
}

// The coefficients of split points taus[0 .. count-1] in the kernel's
// lanes; lanes past count repeat the last one and their sums are not used.
void gather_split_lanes(const RegressionDesign& d, const TestSettings& s, const std::int32_t* taus,
                        int count, SplitStatsWorkspace& w, numeric::SplitLaneCoefficients& g) {
  for (int lane = 0; lane < kSplitLanes; ++lane) {
    const int tau = taus[std::min(lane, count - 1)];
    g.tau[lane] = tau;
    const float* ua = w.prefix_u(tau);
    const float* ra = w.prefix_r(tau);
    const float* ub = w.suffix_u(s, tau);
    const float* rb = w.suffix_r(s, tau);
    for (int j = 0; j < d.numreg; ++j) {
      g.ua[j * kSplitLanes + lane] = static_cast<double>(ua[j]);
      g.ub[j * kSplitLanes + lane] = static_cast<double>(ub[j]);
    }
    for (int j = 0; j < d.restricted_columns(); ++j) {
      g.ra[j * kSplitLanes + lane] = static_cast<double>(ra[j]);
      g.rb[j * kSplitLanes + lane] = static_cast<double>(rb[j]);
    }
  }
}

// P(F > f) of the usual in-sample F. It is 1 for a negative F, where FPROB,
// which takes |f|, would give the tail beyond -f.
numeric::BetaResult usual_f_probability(float f, int df_num, int df_den) {
  if (df_num == 0) return {kNotFormed, true};
  if (f < 0.0f) return {1.0f, true};
  return numeric::FPROB(f, df_num, df_den);
}

void print_in_sample_test(SampleOutput& output, float usual_f, numeric::BetaResult p) {
  static const Layout kInSample(
      R"(/, "Usual insample test for null of ", "no Granger causality:", /, "             F =     ", F8.4, /, "             P =     ", F8.4, /, /)");
  if (!p.converged) output.pause(numeric::kNoConvergence);
  output.report().write(kInSample, {usual_f, p.value});
}

// The coefficients of a part whose fits have an aliased column mean
// nothing, and show as NaN.
const float* shown(const float* coef, bool aliased, const float* nothing) {
  return aliased ? nothing : coef;
}

void print_split_point(report::RecordWriter& out, const RegressionDesign& d, const TestSettings& s,
                       int tau, float f, SplitStatsWorkspace& w) {
  static const Layout kHeading(R"(/, 12X, "first sample          second sample")");
  static const Layout kModelRow("A8, 1X, F7.4, 3X, F7.4, 5X, F7.4, 3X, F7.4");
  static const Layout kCausingRow("A8, 1X, F7.4, 15X, F7.4");
  static const Layout kLine(R"("For itau = ", I5, " F statistic =", F20.6)");
  static const std::vector<float> kNothing(kMaxColumns, std::numeric_limits<float>::quiet_NaN());
  const bool first_aliased = w.prefix_aliased(tau) != 0;
  const bool second_aliased = w.suffix_aliased(s, tau) != 0;
  const float* ua = shown(w.prefix_u(tau), first_aliased, kNothing.data());
  const float* ra = shown(w.prefix_r(tau), first_aliased, kNothing.data());
  const float* ub = shown(w.suffix_u(s, tau), second_aliased, kNothing.data());
  const float* rb = shown(w.suffix_r(s, tau), second_aliased, kNothing.data());
  out.write(kHeading, {});
  for (int j = 0; j < d.restricted_columns(); ++j) {
    out.write(kModelRow, {Value(d.varname[j + 1]), ua[j], ra[j], ub[j], rb[j]});
  }
  for (int j = d.restricted_columns(); j < d.numreg; ++j) {
    out.write(kCausingRow, {Value(d.varname[j + 1]), ua[j], ub[j]});
  }
  out.write(kLine, {tau, f});
}

// FSTAT of the whole-sample sums; with no causing column left the two
// models are one and F is not formed.
float usual_f(ModelSums sums, int df_den, int df_num) {
  if (df_num == 0) return kNotFormed;
  return numeric::FSTAT(sums.ssr_r, sums.ssr_u, df_den, df_num);
}

// The in-sample F of a generated sample whose whole-sample fit has an
// aliased column, on its columns that are not aliased.
float reduced_usual_f(const RegressionDesign& generated, SplitStatsWorkspace& w) {
  w.reduced.reduce(generated);
  const RegressionDesign& d = w.reduced.design();
  return usual_f(REGPRINT(d, nullptr, 1, nullptr, w.printout), d.n - d.numreg, d.numcause);
}

void every_split_point_summary(const TestSettings& s, SplitStatsWorkspace& w, float* row) {
  float quantiles[kNumQuantiles];
  numeric::order_statistics(w.split_f.data(), s.nsplit(), w.sorted.data(), w.order.data(),
                            quantiles);
  for (int j = 0; j < kNumQuantiles; ++j) row[quantile_entry(j)] = quantiles[j];
  float mean = 0.0f;
  for (int tau = s.taumin; tau <= s.taumax; ++tau)
    mean += s.weight[tau] * w.split_f[tau - s.taumin];
  row[kMeanEntry] = mean;
}

void formed_split_points_summary(const TestSettings& s, SplitStatsWorkspace& w, float* row) {
  if (w.formed == 0) {
    for (int j = 0; j < kNumQuantiles; ++j) row[quantile_entry(j)] = kNotFormed;
    row[kMeanEntry] = kNotFormed;
    return;
  }
  int count = 0;
  for (int tau = s.taumin; tau <= s.taumax; ++tau) {
    if (w.split_formed(s, tau))
      w.formed_f[static_cast<std::size_t>(count++)] = w.split_f[tau - s.taumin];
  }
  float quantiles[kNumQuantiles];
  numeric::order_statistics(w.formed_f.data(), count, w.sorted.data(), w.order.data(), quantiles);
  for (int j = 0; j < kNumQuantiles; ++j) row[quantile_entry(j)] = quantiles[j];
  const float weight = 1.0f / static_cast<float>(count);
  float mean = 0.0f;
  for (int i = 0; i < count; ++i) mean += weight * w.formed_f[static_cast<std::size_t>(i)];
  row[kMeanEntry] = mean;
}

}  // namespace

SplitStatsWorkspace::SplitStatsWorkspace(DesignSize size)
    : split_bounds(size.nsplit),
      split_state(size.nsplit),
      low(size.nsplit),
      high(size.nsplit),
      sorted_low(size.nsplit),
      sorted_high(size.nsplit),
      resid_u(size.n),
      resid_r(size.n),
      forecast_u(size.n),
      forecast_r(size.n),
      split_f(size.nsplit),
      sorted(size.nsplit),
      formed_f(size.nsplit),
      order(size.nsplit),
      reduced(size.n, size.k),
      stride_(size.k),
      prefix_u_(static_cast<std::size_t>((size.n + 1) * size.k)),
      prefix_r_(static_cast<std::size_t>((size.n + 1) * size.k)),
      suffix_u_(static_cast<std::size_t>(size.nsplit * size.k)),
      suffix_r_(static_cast<std::size_t>(size.nsplit * size.k)),
      prefix_aliased_(static_cast<std::size_t>(size.n + 1)),
      suffix_aliased_(static_cast<std::size_t>(size.nsplit)) {
  exact_taus.reserve(static_cast<std::size_t>(size.nsplit));
}

void sample_fits(const RegressionDesign& design, const TestSettings& settings,
                 SplitStatsWorkspace& work, float* row, SplitBounds bounds) {
  fit_first_parts(design, settings, work);
  if (bounds == SplitBounds::kCertified) keep_whole_sample_sums(design.numreg, work);
  fit_second_parts(design, settings, bounds, work);
  if (bounds == SplitBounds::kCertified) {
    bound_usual_f(design, work);
  } else {
    usual_f_statistic(design, work, row);
  }
  MSEF(design, {work.prefix_u(0), work.prefix_r(0), work.stride(), &work.prefix_aliased(0)},
       work.forecast_u.data(), work.forecast_r.data(), row);
}

int list_formed_split_points(const TestSettings& settings, SplitStatsWorkspace& work, float* row) {
  work.exact_taus.clear();
  for (int tau = settings.taumin; tau <= settings.taumax; ++tau) {
    if (work.split_formed(settings, tau)) {
      work.exact_taus.push_back(tau);
    } else {
      row[split_entry(tau)] = kNotFormed;
      work.split_f[tau - settings.taumin] = kNotFormed;
    }
  }
  work.formed = static_cast<int>(work.exact_taus.size());
  return work.formed;
}

void usual_f_statistic(const RegressionDesign& design, SplitStatsWorkspace& work, float* row) {
  if (work.prefix_aliased(design.n) != 0) {
    row[kUsualFEntry] = reduced_usual_f(design, work);
    return;
  }
  const ModelSums sums = whole_sample_sums(design, work);
  row[kUsualFEntry] = usual_f(sums, design.n - design.numreg, design.numcause);
}

int split_groups(const SplitStatsWorkspace& work) {
  return (static_cast<int>(work.exact_taus.size()) + kSplitLanes - 1) / kSplitLanes;
}

void split_statistics(const RegressionDesign& d, const TestSettings& s, SplitStatsWorkspace& work,
                      int first_group, int end_group, numeric::SplitLaneCoefficients& lanes,
                      float* row) {
  const numeric::KernelSample sample{d.y, d.x, d.ld, d.n, d.numreg, d.restricted_columns()};
  const numeric::KernelTable& kernels = numeric::kernels();
  const int listed = static_cast<int>(work.exact_taus.size());
  float ssu[kSplitLanes];
  float ssr[kSplitLanes];
  for (int group = first_group; group < end_group; ++group) {
    const std::int32_t* taus = work.exact_taus.data() + group * kSplitLanes;
    const int count = std::min(kSplitLanes, listed - group * kSplitLanes);
    gather_split_lanes(d, s, taus, count, work, lanes);
    kernels.cross_sums(sample, lanes, ssu, ssr);
    for (int lane = 0; lane < count; ++lane) {
      const float f = numeric::FSTAT(ssr[lane], ssu[lane], d.n - d.numreg, d.numcause);
      row[split_entry(taus[lane])] = f;
      work.split_f[taus[lane] - s.taumin] = f;
    }
  }
}

void order_statistics_and_mean(const TestSettings& s, SplitStatsWorkspace& w, float* row) {
  if (w.formed == s.nsplit()) {
    every_split_point_summary(s, w, row);
  } else {
    formed_split_points_summary(s, w, row);
  }
}

void sample_statistics(const RegressionDesign& design, const TestSettings& settings,
                       SplitStatsWorkspace& work, float* row) {
  sample_fits(design, settings, work, row);
  list_formed_split_points(settings, work, row);
  split_statistics(design, settings, work, 0, split_groups(work), work.group, row);
  order_statistics_and_mean(settings, work, row);
}

void own_fit(const TestedDesign& tested, SampleOutput* output, RestrictedFit& saved,
             SplitStatsWorkspace& work) {
  REGPRINT(tested.design(), output, 0, &saved, work.printout, &tested);
}

void own_statistics(const TestedDesign& tested, const TestSettings& settings, SampleOutput* output,
                    SplitStatsWorkspace& work, float* row, SplitTestResult& result) {
  sample_statistics(tested.design(), settings, work, row);
  finish_own_row(tested.design(), output, row, result);
  result.findings = own_fit_findings(tested, settings, work);
}

void finish_own_row(const RegressionDesign& design, SampleOutput* output, float* row,
                    SplitTestResult& result) {
  const float in_sample = row[kUsualFEntry];
  row[kUsualFTheoryEntry] = in_sample;
  const numeric::BetaResult p =
      usual_f_probability(in_sample, design.numcause, design.n - design.numreg);
  result.usualF = in_sample;
  result.pval[kUsualFTheoryEntry] = p.value;
  if (output != nullptr) print_in_sample_test(*output, in_sample, p);
}

void own_row(const TestedDesign& tested, const TestSettings& settings, SampleOutput* output,
             RestrictedFit& saved, SplitStatsWorkspace& work, float* row, SplitTestResult& result) {
  own_fit(tested, output, saved, work);
  own_statistics(tested, settings, output, work, row, result);
}

void print_split_points(report::RecordWriter& report, const RegressionDesign& design,
                        const TestSettings& settings, const float* row, SplitStatsWorkspace& work,
                        int first_tau, int last_tau) {
  for (int tau = first_tau; tau <= last_tau; ++tau) {
    print_split_point(report, design, settings, tau, row[split_entry(tau)], work);
  }
}

void SPLITSTATS(const RegressionDesign& design, const TestSettings& settings,
                std::int32_t replication, SampleOutput* output, RestrictedFit* saved,
                SplitStatsWorkspace& work, float* row, SplitTestResult* sample_result) {
  if (replication == 0) {
    TestedDesign tested(design.n, design.numreg);
    tested.reduce(design);
    SplitTestResult own;
    own_row(tested, settings, output, *saved, work, row,
            sample_result != nullptr ? *sample_result : own);
    if (output != nullptr) {
      print_split_points(output->report(), tested.design(), settings, row, work, settings.taumin,
                         settings.taumax);
    }
    return;
  }
  if (output != nullptr) REGPRINT(design, output, replication, nullptr, work.printout);
  sample_statistics(design, settings, work, row);
  if (output != nullptr) {
    print_split_points(output->report(), design, settings, row, work, settings.taumin,
                       settings.taumax);
  }
}

}  // namespace engine
