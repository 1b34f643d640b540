// The statistics of one sample: in-sample F, MSE-F, split F(tau), order statistics and mean.
#include "engine/split_stats.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/mse_f.h"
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
void solve_pending(FitAccumulation& a, int k, int kr, Solved&& solved) {
  if (a.pending == 0) return;
  for (int lane = a.pending; lane < kLanes; ++lane) {
    for (int i = 0; i < k; ++i) {
      for (int j = 0; j <= i; ++j) {
        const int at = (i * kMaxColumns + j) * kLanes;
        a.systems.xx[at + lane] = a.systems.xx[at];
      }
      a.systems.xy[i * kLanes + lane] = a.systems.xy[i * kLanes];
    }
    a.pending_u[lane] = a.spare_coef[0][lane];
    a.pending_r[lane] = a.spare_coef[1][lane];
    a.pending_aliased[lane] = &a.spare_aliased[lane];
  }
  const numeric::KernelTable& kernels = *a.kernels;
  kernels.solve_lanes(a.systems, k, a.lane_work, a.pending_u);
  if (kr > 0) kernels.solve_lanes(a.systems, kr, a.lane_work, a.pending_r);
  const unsigned aliased = kernels.aliased_lanes(a.systems, k, a.lane_work);
  for (int lane = 0; lane < kLanes; ++lane) *a.pending_aliased[lane] = (aliased >> lane) & 1u;
  solved(a.pending);
  a.pending = 0;
}

void nothing_more(int) {}

// Queues the fits of both models on the running cross products, and the
// check of their columns for aliasing.
template <class Solved>
void fit_both_models(FitAccumulation& a, int k, int kr, float* unrestricted, float* restricted,
                     std::uint8_t* aliased, Solved&& solved) {
  pack_lane(a.running, k, a.pending, a.systems);
  a.pending_u[a.pending] = unrestricted;
  a.pending_r[a.pending] = restricted;
  a.pending_aliased[a.pending] = aliased;
  if (++a.pending == kLanes) solve_pending(a, k, kr, solved);
}

void add_observation(const RegressionDesign& d, int t, FitAccumulation& a) {
  numeric::gather_row(d.x, d.ld, t - 1, d.numreg, a.row_values);
  const double yt = d.y[t - 1];
  a.kernels->add_row(a.running, a.row_values, yt, d.numreg);
  a.running_yy += yt * yt;
}

void start_sums(FitAccumulation& a, int k) {
  a.running.clear(k);
  a.running_yy = 0.0;
}

// Fits on observations 1 .. t for every t that is a split point, a forecast
// origin or the whole sample. The cross products grow one observation at a
// time in ascending order, which is the order a fresh sum over 1 .. t takes.
void fit_first_parts(const RegressionDesign& d, const TestSettings& s, FitAccumulation& a,
                     SplitFits& fits) {
  const int k = d.numreg;
  const int kr = d.restricted_columns();
  const int first_origin = first_forecast_origin(d.n, k);
  start_sums(a, k);
  for (int t = 1; t <= d.n; ++t) {
    add_observation(d, t, a);
    if ((t >= s.taumin && t <= s.taumax) || t >= first_origin) {
      fit_both_models(a, k, kr, fits.prefix_u(t), fits.prefix_r(t), &fits.prefix_aliased(t),
                      nothing_more);
    }
  }
  solve_pending(a, k, kr, nothing_more);
}

void keep_whole_sample_sums(int k, const FitAccumulation& a, SampleEnclosures& e) {
  for (int i = 0; i < k; ++i) {
    std::copy(a.running.xx + i * kMaxColumns, a.running.xx + i * kMaxColumns + i + 1,
              e.full.xx + i * kMaxColumns);
    e.full.xy[i] = a.running.xy[i];
  }
  e.full_yy = a.running_yy;
  e.full_norms = numeric::whole_sample_norms(e.full.xx, e.full_yy, k);
}

// What the enclosures read besides each lane's part and fits: the whole
// sample's sums and the design's sizes, with the second parts' sums in `second`.
numeric::LaneBoundInputs bound_inputs(const RegressionDesign& d, const numeric::LaneSystems& second,
                                      const SampleEnclosures& e) {
  numeric::LaneBoundInputs in;
  in.second = &second;
  in.full_xx = e.full.xx;
  in.full_xy = e.full.xy;
  in.full_yy = e.full_yy;
  in.full_norms = &e.full_norms;
  in.n = d.n;
  in.k = d.numreg;
  in.kr = d.restricted_columns();
  in.df_num = d.numcause;
  return in;
}

// The enclosures of F(tau) for the second parts just solved in lanes
// 0 .. lanes - 1; the lanes after them repeat lane 0, as the systems do.
// It takes the whole workspace rather than the three parts it reads:
// passing them through the callback of fit_second_parts costs on every
// generated sample.
void bound_split_lanes(const RegressionDesign& d, const TestSettings& s, int lanes,
                       SplitStatsWorkspace& w) {
  const FitAccumulation& a = w.accumulation;
  SplitFits& fits = w.fits;
  SampleEnclosures& e = w.enclosures;
  numeric::LaneBoundInputs in = bound_inputs(d, a.systems, e);
  for (int lane = 0; lane < kLanes; ++lane) {
    const int from = lane < lanes ? lane : 0;
    const int tau = a.pending_tau[from];
    in.second_yy[lane] = a.pending_yy[from];
    in.tau[lane] = tau;
    in.first_u[lane] = fits.prefix_u(tau);
    in.first_r[lane] = fits.prefix_r(tau);
    in.second_u[lane] = a.pending_u[from];
    in.second_r[lane] = a.pending_r[from];
  }
  numeric::Interval f[kLanes];
  a.kernels->bound_lanes(in, f);
  for (int lane = 0; lane < lanes; ++lane) e.split_bounds[a.pending_tau[lane] - s.taumin] = f[lane];
}

// Fits on observations tau + 1 .. n for every split point tau. The cross
// products grow from observation n downwards; the order of the sums in the
// normal equations is free, and this one costs a single pass.
void fit_second_parts(const RegressionDesign& d, const TestSettings& s, SplitBounds bounds,
                      SplitStatsWorkspace& w) {
  FitAccumulation& a = w.accumulation;
  const int k = d.numreg;
  const int kr = d.restricted_columns();
  auto solved = [&](int lanes) {
    if (bounds == SplitBounds::kCertified) bound_split_lanes(d, s, lanes, w);
  };
  start_sums(a, k);
  for (int t = d.n; t > s.taumin; --t) {
    add_observation(d, t, a);
    const int tau = t - 1;
    if (tau <= s.taumax) {
      a.pending_tau[a.pending] = tau;
      a.pending_yy[a.pending] = a.running_yy;
      fit_both_models(a, k, kr, w.fits.suffix_u(s, tau), w.fits.suffix_r(s, tau),
                      &w.fits.suffix_aliased(s, tau), solved);
    }
  }
  solve_pending(a, k, kr, solved);
}

// The sums of squared residuals of the whole-sample fits of both models.
ModelSums whole_sample_sums(const RegressionDesign& d, SplitFits& fits, ResidualBuffers& r) {
  const int n = d.n;
  numeric::form_residuals(d.y, d.x, d.ld, n, d.numreg, fits.prefix_u(n), r.resid_u.data());
  numeric::form_residuals(d.y, d.x, d.ld, n, d.restricted_columns(), fits.prefix_r(n),
                          r.resid_r.data());
  return {numeric::sum_of_squares(r.resid_u.data(), n),
          numeric::sum_of_squares(r.resid_r.data(), n)};
}

// The enclosure of the in-sample F: the whole sample as a first part
// under its own fits, with a second part of no rows.
void bound_usual_f(const RegressionDesign& d, const numeric::KernelTable& kernels, SplitFits& fits,
                   SampleEnclosures& e) {
  numeric::LaneBoundInputs in = bound_inputs(d, e.no_rows, e);
  for (int lane = 0; lane < kLanes; ++lane) {
    in.second_yy[lane] = 0.0;
    in.tau[lane] = d.n;
    in.first_u[lane] = in.second_u[lane] = fits.prefix_u(d.n);
    in.first_r[lane] = in.second_r[lane] = fits.prefix_r(d.n);
  }
  numeric::Interval f[kLanes];
  kernels.bound_lanes(in, f);
  e.usual_bounds = f[0];
}

// The coefficients of split points taus[0 .. count-1] in the kernel's
// lanes; lanes past count repeat the last one and their sums are not used.
void gather_split_lanes(const RegressionDesign& d, const TestSettings& s, const std::int32_t* taus,
                        int count, SplitFits& fits, numeric::SplitLaneCoefficients& g) {
  for (int lane = 0; lane < kSplitLanes; ++lane) {
    const int tau = taus[std::min(lane, count - 1)];
    g.tau[lane] = tau;
    const float* ua = fits.prefix_u(tau);
    const float* ra = fits.prefix_r(tau);
    const float* ub = fits.suffix_u(s, tau);
    const float* rb = fits.suffix_r(s, tau);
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
                       int tau, float f, SplitFits& fits) {
  static const Layout kHeading(R"(/, 12X, "first sample          second sample")");
  static const Layout kModelRow("A8, 1X, F7.4, 3X, F7.4, 5X, F7.4, 3X, F7.4");
  static const Layout kCausingRow("A8, 1X, F7.4, 15X, F7.4");
  static const Layout kLine(R"("For itau = ", I5, " F statistic =", F20.6)");
  static const std::vector<float> kNothing(kMaxColumns, std::numeric_limits<float>::quiet_NaN());
  const bool first_aliased = fits.prefix_aliased(tau) != 0;
  const bool second_aliased = fits.suffix_aliased(s, tau) != 0;
  const float* ua = shown(fits.prefix_u(tau), first_aliased, kNothing.data());
  const float* ra = shown(fits.prefix_r(tau), first_aliased, kNothing.data());
  const float* ub = shown(fits.suffix_u(s, tau), second_aliased, kNothing.data());
  const float* rb = shown(fits.suffix_r(s, tau), second_aliased, kNothing.data());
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
float reduced_usual_f(const RegressionDesign& generated, TestedDesign& reduced,
                      RegressionPrintoutWorkspace& printout) {
  reduced.reduce(generated);
  const RegressionDesign& d = reduced.design();
  return usual_f(REGPRINT(d, nullptr, 1, nullptr, printout), d.n - d.numreg, d.numcause);
}

void every_split_point_summary(const TestSettings& s, SplitFStatistics& splits, float* row) {
  float quantiles[kNumQuantiles];
  numeric::order_statistics(splits.split_f.data(), s.nsplit(), splits.sorted.data(),
                            splits.order.data(), quantiles);
  for (int j = 0; j < kNumQuantiles; ++j) row[quantile_entry(j)] = quantiles[j];
  float mean = 0.0f;
  for (int tau = s.taumin; tau <= s.taumax; ++tau)
    mean += s.weight[tau] * splits.split_f[tau - s.taumin];
  row[kMeanEntry] = mean;
}

void formed_split_points_summary(const TestSettings& s, SplitFits& fits, SplitFStatistics& splits,
                                 float* row) {
  if (splits.formed == 0) {
    for (int j = 0; j < kNumQuantiles; ++j) row[quantile_entry(j)] = kNotFormed;
    row[kMeanEntry] = kNotFormed;
    return;
  }
  int count = 0;
  for (int tau = s.taumin; tau <= s.taumax; ++tau) {
    if (fits.split_formed(s, tau))
      splits.formed_f[static_cast<std::size_t>(count++)] = splits.split_f[tau - s.taumin];
  }
  float quantiles[kNumQuantiles];
  numeric::order_statistics(splits.formed_f.data(), count, splits.sorted.data(),
                            splits.order.data(), quantiles);
  for (int j = 0; j < kNumQuantiles; ++j) row[quantile_entry(j)] = quantiles[j];
  const float weight = 1.0f / static_cast<float>(count);
  float mean = 0.0f;
  for (int i = 0; i < count; ++i) mean += weight * splits.formed_f[static_cast<std::size_t>(i)];
  row[kMeanEntry] = mean;
}

}  // namespace

SplitStatsWorkspace::SplitStatsWorkspace(DesignSize size)
    : enclosures(size),
      comparisons(size),
      residuals(size),
      splits(size),
      reduced(size.n, size.k),
      fits(size) {}

void sample_fits(const RegressionDesign& design, const TestSettings& settings,
                 SplitStatsWorkspace& work, float* row, SplitBounds bounds) {
  fit_first_parts(design, settings, work.accumulation, work.fits);
  if (bounds == SplitBounds::kCertified)
    keep_whole_sample_sums(design.numreg, work.accumulation, work.enclosures);
  fit_second_parts(design, settings, bounds, work);
  if (bounds == SplitBounds::kCertified) {
    bound_usual_f(design, *work.accumulation.kernels, work.fits, work.enclosures);
  } else {
    usual_f_statistic(design, work, row);
  }
  MSEF(design,
       {work.fits.prefix_u(0), work.fits.prefix_r(0), work.fits.stride(),
        &work.fits.prefix_aliased(0)},
       work.residuals.forecast_u.data(), work.residuals.forecast_r.data(), row);
}

int list_formed_split_points(const TestSettings& settings, SplitStatsWorkspace& work, float* row) {
  work.splits.exact_taus.clear();
  for (int tau = settings.taumin; tau <= settings.taumax; ++tau) {
    if (work.fits.split_formed(settings, tau)) {
      work.splits.exact_taus.push_back(tau);
    } else {
      row[split_entry(tau)] = kNotFormed;
      work.splits.split_f[tau - settings.taumin] = kNotFormed;
    }
  }
  work.splits.formed = static_cast<int>(work.splits.exact_taus.size());
  return work.splits.formed;
}

void usual_f_statistic(const RegressionDesign& design, SplitStatsWorkspace& work, float* row) {
  if (work.fits.prefix_aliased(design.n) != 0) {
    row[kUsualFEntry] = reduced_usual_f(design, work.reduced, work.printout);
    return;
  }
  const ModelSums sums = whole_sample_sums(design, work.fits, work.residuals);
  row[kUsualFEntry] = usual_f(sums, design.n - design.numreg, design.numcause);
}

int split_groups(const SplitStatsWorkspace& work) {
  return (static_cast<int>(work.splits.exact_taus.size()) + kSplitLanes - 1) / kSplitLanes;
}

void split_statistics(const RegressionDesign& d, const TestSettings& s, SplitStatsWorkspace& work,
                      int first_group, int end_group, numeric::SplitLaneCoefficients& lanes,
                      float* row) {
  const numeric::KernelSample sample{d.y, d.x, d.ld, d.n, d.numreg, d.restricted_columns()};
  const numeric::KernelTable& kernels = *work.accumulation.kernels;
  const int listed = static_cast<int>(work.splits.exact_taus.size());
  float ssu[kSplitLanes];
  float ssr[kSplitLanes];
  for (int group = first_group; group < end_group; ++group) {
    const std::int32_t* taus = work.splits.exact_taus.data() + group * kSplitLanes;
    const int count = std::min(kSplitLanes, listed - group * kSplitLanes);
    gather_split_lanes(d, s, taus, count, work.fits, lanes);
    kernels.cross_sums(sample, lanes, ssu, ssr);
    for (int lane = 0; lane < count; ++lane) {
      const float f = numeric::FSTAT(ssr[lane], ssu[lane], d.n - d.numreg, d.numcause);
      row[split_entry(taus[lane])] = f;
      work.splits.split_f[taus[lane] - s.taumin] = f;
    }
  }
}

void order_statistics_and_mean(const TestSettings& s, SplitStatsWorkspace& w, float* row) {
  if (w.splits.formed == s.nsplit()) {
    every_split_point_summary(s, w.splits, row);
  } else {
    formed_split_points_summary(s, w.fits, w.splits, row);
  }
}

void sample_statistics(const RegressionDesign& design, const TestSettings& settings,
                       SplitStatsWorkspace& work, float* row) {
  sample_fits(design, settings, work, row);
  list_formed_split_points(settings, work, row);
  split_statistics(design, settings, work, 0, split_groups(work), work.splits.group, row);
  order_statistics_and_mean(settings, work, row);
}

void own_fit(const TestedDesign& tested, SampleOutput* output, RestrictedFit& saved,
             SplitStatsWorkspace& work) {
  REGPRINT(tested.design(), output, 0, &saved, work.printout, &tested);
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

void print_split_points(report::RecordWriter& report, const RegressionDesign& design,
                        const TestSettings& settings, const float* row, SplitStatsWorkspace& work,
                        int first_tau, int last_tau) {
  for (int tau = first_tau; tau <= last_tau; ++tau) {
    print_split_point(report, design, settings, tau, row[split_entry(tau)], work.fits);
  }
}

}  // namespace engine
