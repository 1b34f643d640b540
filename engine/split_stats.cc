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
  // K = 0 stands for a size known only at run time. For the other sizes pack_lane picks K equal to
  // k, so both give the same m.
  const int m = K > 0 ? K : k;
  for (int i = 0; i < m; ++i) {
    // Only the lower triangle, j <= i, is copied; solve_pending and keep_whole_sample_sums copy
    // the same part. Element (2, 1) of lane 3, for example, lands at (2 * kMaxColumns + 1) *
    // kLanes + 3, next to the same element of the neighbouring lanes.
    for (int j = 0; j <= i; ++j)
      s.xx[(i * kMaxColumns + j) * kLanes + lane] = cp.xx[i * kMaxColumns + j];
    s.xy[i * kLanes + lane] = cp.xy[i];
  }
}

// Turns the run-time k into a compile-time size. A k above 10 takes the plain loop, with the same
// result.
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
template <numeric::RealType Real, class Solved>
void solve_pending(FitAccumulationOf<Real>& a, int k, int kr, Solved&& solved) {
  // The closing call of a pass ends here when the number of fits was a multiple of kLanes. Going
  // on would solve whatever an earlier batch left in lane 0 and report a batch of no lanes.
  if (a.pending == 0) return;
  // The kernels work on a full set of kLanes lanes, so a short batch is filled up with copies of a
  // real system. With pending = 3, lanes 3 and up become copies of lane 0.
  for (int lane = a.pending; lane < kLanes; ++lane) {
    for (int i = 0; i < k; ++i) {
      for (int j = 0; j <= i; ++j) {
        const int at = (i * kMaxColumns + j) * kLanes;
        a.systems.xx[at + lane] = a.systems.xx[at];
      }
      a.systems.xy[i * kLanes + lane] = a.systems.xy[i * kLanes];
    }
    // Without new targets these lanes would still point at the fits of an earlier batch and
    // overwrite them with lane 0's solution. The two models get separate spare rows, one row per
    // lane.
    a.pending_u[lane] = a.spare_coef[0][lane];
    a.pending_r[lane] = a.spare_coef[1][lane];
    a.pending_aliased[lane] = &a.spare_aliased[lane];
  }
  const numeric::RunKernelTable<Real>& kernels = *a.kernels;
  kernels.solve_lanes(a.systems, k, a.lane_work, a.pending_u);
  // The restricted model's columns come first, so its normal equations are the leading kr rows and
  // columns of the systems already packed. With kr = 0 there is nothing to solve, and the
  // restricted coefficients keep whatever they held.
  if (kr > 0) kernels.solve_lanes(a.systems, kr, a.lane_work, a.pending_r);
  // One check over the k columns of the unrestricted model serves both models, because a column
  // aliased in the restricted model is aliased here too.
  const unsigned aliased = kernels.aliased_lanes(a.systems, k, a.lane_work);
  // Bit `lane` of the mask belongs to that lane: a mask of 5 (binary 101) sets the flags of lanes
  // 0 and 2 to 1 and the others to 0. Flags of filled-up lanes go to spare storage.
  for (int lane = 0; lane < kLanes; ++lane) *a.pending_aliased[lane] = (aliased >> lane) & 1u;
  // The callback has to run before the queue is emptied: bound_split_lanes still reads the
  // systems, the coefficient pointers and the split points of this batch.
  solved(a.pending);
  a.pending = 0;
}

// The callback of the first parts, whose fits need no further step once a batch is solved.
void nothing_more(int) {}

// Queues the fits of both models on the running cross products, and the
// check of their columns for aliasing.
template <numeric::RealType Real, class Solved>
void fit_both_models(FitAccumulationOf<Real>& a, int k, int kr, Real* unrestricted,
                     Real* restricted, std::uint8_t* aliased, Solved&& solved) {
  // The cross products are copied now because the next observation changes them. The three targets
  // are only remembered, so they must stay valid until the batch is solved.
  pack_lane(a.running, k, a.pending, a.systems);
  a.pending_u[a.pending] = unrestricted;
  a.pending_r[a.pending] = restricted;
  a.pending_aliased[a.pending] = aliased;
  // The fit is written only once its batch is solved, so a caller can't read the coefficients on
  // return. Each pass must end with solve_pending, with the same k and kr, to get the fits of a
  // batch that never filled.
  if (++a.pending == kLanes) solve_pending(a, k, kr, solved);
}

// Observations count from 1 and storage from 0, so observation t is row t - 1. The sum of squares
// of y is kept beside the cross products and in double; both must grow together, since the
// enclosures use them as sums over the same rows.
template <numeric::RealType Real>
void add_observation(const RegressionDesign& d, int t, FitAccumulationOf<Real>& a) {
  numeric::gather_row(d.x, d.ld, t - 1, d.numreg, a.row_values);
  const double yt = d.y[t - 1];
  a.kernels->add_row(a.running, a.row_values, yt, d.numreg);
  a.running_yy += yt * yt;
}

// Needed before each pass, as the first and second parts share one accumulation. The queue is not
// touched: the solve_pending that ends a pass has already emptied it.
template <numeric::RealType Real>
void start_sums(FitAccumulationOf<Real>& a, int k) {
  a.running.clear(k);
  a.running_yy = 0.0;
}

// Fits on observations 1 .. t for every t that is a split point, a forecast
// origin or the whole sample. The cross products grow one observation at a
// time in ascending order, which is the order a fresh sum over 1 .. t takes.
template <numeric::RealType Real>
void fit_first_parts(const RegressionDesign& d, const TestScheme& s, FitAccumulationOf<Real>& a,
                     SplitFitsOf<Real>& fits) {
  const int k = d.numreg;
  const int kr = d.restricted_columns();
  const int first_origin = first_forecast_origin(d.n, k);
  start_sums(a, k);
  for (int t = 1; t <= d.n; ++t) {
    add_observation(d, t, a);
    // The two ranges may overlap or leave a gap, and a t in both is queued once. With taumin = 10,
    // taumax = 20 and first_origin = 25, the fits are at t = 10 .. 20 and 25 .. n; the sums still
    // take in observations 21 to 24 on the way.
    if ((t >= s.taumin && t <= s.taumax) || t >= first_origin) {
      fit_both_models(a, k, kr, fits.prefix_u(t), fits.prefix_r(t), &fits.prefix_aliased(t),
                      nothing_more);
    }
  }
  // Solves the last, partly filled batch. It must happen before the second pass, which uses the
  // same queue and whose enclosures read these fits.
  solve_pending(a, k, kr, nothing_more);
}

// Valid only between the two passes, while the running sums cover observations 1 .. n;
// fit_second_parts starts by clearing them.
template <numeric::RealType Real>
void keep_whole_sample_sums(int k, const FitAccumulationOf<Real>& a, SampleEnclosures& e) {
  for (int i = 0; i < k; ++i) {
    // Row i of the lower triangle has i + 1 elements, up to and including the diagonal.
    std::copy(a.running.xx + i * kMaxColumns, a.running.xx + i * kMaxColumns + i + 1,
              e.full.xx + i * kMaxColumns);
    e.full.xy[i] = a.running.xy[i];
  }
  e.full_yy = a.running_yy;
  // Computed from the copies just made, so it has to follow the loop and full_yy.
  e.full_norms = numeric::whole_sample_norms(e.full.xx, e.full_yy, k);
}

// What the enclosures read besides each lane's part and fits: the whole
// sample's sums and the design's sizes, with the second parts' sums in `second`.
template <numeric::RealType Real>
numeric::LaneBoundInputsOf<Real> bound_inputs(const RegressionDesign& d,
                                              const numeric::LaneSystems& second,
                                              const SampleEnclosures& e) {
  // The result holds pointers into `second` and `e`, which must outlive it. The per-lane members,
  // that is the split point, the second part's sum of squares and the four coefficient pointers,
  // are left for the caller to fill.
  numeric::LaneBoundInputsOf<Real> in;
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
template <numeric::RealType Real>
void bound_split_lanes(const RegressionDesign& d, const TestScheme& s, int lanes,
                       SplitStatsWorkspaceOf<Real>& w) {
  const FitAccumulationOf<Real>& a = w.accumulation;
  SplitFitsOf<Real>& fits = w.fits;
  SampleEnclosures& e = w.enclosures;
  numeric::LaneBoundInputsOf<Real> in = bound_inputs<Real>(d, a.systems, e);
  for (int lane = 0; lane < kLanes; ++lane) {
    // solve_pending fills up the systems but not pending_tau and pending_yy, which may hold values
    // of an earlier batch in the unused lanes. Reading through `from` keeps split point, sums and
    // fits of a lane in step with its repeated system.
    const int from = lane < lanes ? lane : 0;
    const int tau = a.pending_tau[from];
    in.second_yy[lane] = a.pending_yy[from];
    in.tau[lane] = tau;
    // Reads fits of the first parts, so fit_first_parts must have finished before any batch of
    // second parts is solved.
    in.first_u[lane] = fits.prefix_u(tau);
    in.first_r[lane] = fits.prefix_r(tau);
    in.second_u[lane] = a.pending_u[from];
    in.second_r[lane] = a.pending_r[from];
  }
  numeric::Interval f[kLanes];
  a.kernels->bound_lanes(in, f);
  // Only the lanes that hold a split point of their own are stored, counted from taumin. Aliased
  // parts are not filtered out here; split_formed tells which split points have an F(tau).
  for (int lane = 0; lane < lanes; ++lane) e.split_bounds[a.pending_tau[lane] - s.taumin] = f[lane];
}

// Fits on observations tau + 1 .. n for every split point tau. The cross
// products grow from observation n downwards; the order of the sums in the
// normal equations is free, and this one costs a single pass.
template <numeric::RealType Real>
void fit_second_parts(const RegressionDesign& d, const TestScheme& s, bool certified,
                      SplitStatsWorkspaceOf<Real>& w) {
  FitAccumulationOf<Real>& a = w.accumulation;
  const int k = d.numreg;
  const int kr = d.restricted_columns();
  // The call is compiled only for a Real whose kernels enclose. It runs once per solved batch, the
  // last short one included, so each split point is bounded while its sums are still in the lanes.
  auto solved = [&](int lanes) {
    if constexpr (kEncloses<Real>) {
      if (certified) bound_split_lanes(d, s, lanes, w);
    }
  };
  start_sums(a, k);
  // Adding observation t completes the second part of tau = t - 1. With n = 100, taumin = 20 and
  // taumax = 80, t = 100 .. 82 only add to the sums, t = 81 gives the first fit (tau = 80, on 81
  // .. 100) and t = 21 the last (tau = 20).
  for (int t = d.n; t > s.taumin; --t) {
    add_observation(d, t, a);
    const int tau = t - 1;
    if (tau <= s.taumax) {
      // Both must be set before fit_both_models, which moves `pending` on and may solve the batch
      // at once. The sum of squares is stored per lane because running_yy goes on growing.
      a.pending_tau[a.pending] = tau;
      a.pending_yy[a.pending] = a.running_yy;
      fit_both_models(a, k, kr, w.fits.suffix_u(s, tau), w.fits.suffix_r(s, tau),
                      &w.fits.suffix_aliased(s, tau), solved);
    }
  }
  // The callback is passed here too, or the split points of the last short batch would have no
  // enclosures.
  solve_pending(a, k, kr, solved);
}

// The sums of squared residuals of the whole-sample fits of both models.
template <numeric::RealType Real>
ModelSumsOf<Real> whole_sample_sums(const RegressionDesign& d, SplitFitsOf<Real>& fits,
                                    ResidualBuffersOf<Real>& r) {
  // Forms the residuals of each model from its coefficients at t = n; the restricted model uses
  // the leading columns of the same x. These fits must not be aliased, which usual_f_statistic
  // checks first.
  const int n = d.n;
  numeric::form_residuals(d.y, d.x, d.ld, n, d.numreg, fits.prefix_u(n), r.resid_u.data());
  numeric::form_residuals(d.y, d.x, d.ld, n, d.restricted_columns(), fits.prefix_r(n),
                          r.resid_r.data());
  return {numeric::sum_of_squares(r.resid_u.data(), n),
          numeric::sum_of_squares(r.resid_r.data(), n)};
}

// The enclosure of the in-sample F: the whole sample as a first part
// under its own fits, with a second part of no rows.
template <numeric::RealType Real>
void bound_usual_f(const RegressionDesign& d, const numeric::RunKernelTable<Real>& kernels,
                   SplitFitsOf<Real>& fits, SampleEnclosures& e) {
  numeric::LaneBoundInputsOf<Real> in = bound_inputs<Real>(d, e.no_rows, e);
  for (int lane = 0; lane < kLanes; ++lane) {
    in.second_yy[lane] = 0.0;
    in.tau[lane] = d.n;
    // The second part has no rows, yet its coefficient pointers must still point at something
    // readable, so they repeat the whole-sample fits. The lanes are all alike, hence f[0] is the
    // result.
    in.first_u[lane] = in.second_u[lane] = fits.prefix_u(d.n);
    in.first_r[lane] = in.second_r[lane] = fits.prefix_r(d.n);
  }
  numeric::Interval f[kLanes];
  kernels.bound_lanes(in, f);
  e.usual_bounds = f[0];
}

// The coefficients of split points taus[0 .. count-1] in the kernel's
// lanes; lanes past count repeat the last one and their sums are not used.
template <numeric::RealType Real>
void gather_split_lanes(const RegressionDesign& d, const TestScheme& s, const std::int32_t* taus,
                        int count, SplitFitsOf<Real>& fits, numeric::SplitLaneCoefficients& g) {
  for (int lane = 0; lane < kSplitLanes; ++lane) {
    // Needs count >= 1, otherwise the index would be -1. With count = 2, lanes 0 and 1 take
    // taus[0] and taus[1], and later lanes take taus[1] again.
    const int tau = taus[std::min(lane, count - 1)];
    g.tau[lane] = tau;
    const Real* ua = fits.prefix_u(tau);
    const Real* ra = fits.prefix_r(tau);
    const Real* ub = fits.suffix_u(s, tau);
    const Real* rb = fits.suffix_r(s, tau);
    for (int j = 0; j < d.numreg; ++j) {
      // Lanes lie next to each other within a column, so coefficient j of a lane is at j *
      // kSplitLanes + lane. Widening to double loses nothing for either Real.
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
template <numeric::RealType Real>
numeric::BasicBetaResult<Real> usual_f_probability(Real f, int df_num, int df_den) {
  // With no causing column F is NaN, and so is its p-value. It is marked as converged so that the
  // printout doesn't pause over a probability nobody computed.
  if (df_num == 0) return {not_formed<Real>(), true};
  if (f < Real(0)) return {Real(1), true};
  return numeric::FPROB(f, df_num, df_den);
}

// The pause for a probability that did not converge comes before the report, and the value reached
// is printed all the same.
template <numeric::RealType Real>
void print_in_sample_test(SampleOutput& output, Real usual_f, numeric::BasicBetaResult<Real> p) {
  static const Layout kInSample(
      R"(/, "Usual insample test for null of ", "no Granger causality:", /, "             F =     ", F8.4, /, "             P =     ", F8.4, /, /)");
  if (!p.converged) output.pause(numeric::kNoConvergence);
  output.report().write(kInSample, {usual_f, p.value});
}

// The coefficients of a part whose fits have an aliased column mean
// nothing, and show as NaN.
template <numeric::RealType Real>
const Real* shown(const Real* coef, bool aliased, const Real* nothing) {
  return aliased ? nothing : coef;
}

template <numeric::RealType Real>
void print_split_point(report::RecordWriter& out, const RegressionDesign& d, const TestScheme& s,
                       int tau, Real f, SplitFitsOf<Real>& fits) {
  static const Layout kHeading(R"(/, 12X, "first sample          second sample")");
  static const Layout kModelRow("A8, 1X, F7.4, 3X, F7.4, 5X, F7.4, 3X, F7.4");
  static const Layout kCausingRow("A8, 1X, F7.4, 15X, F7.4");
  static const Layout kLine(R"("For itau = ", I5, " F statistic =", F20.6)");
  // As long as the widest design, since the loops below index it like a real row of coefficients.
  static const std::vector<Real> kNothing(kMaxColumns, not_formed<Real>());
  // The two parts are flagged separately, so one half of the table can show NaN while the other
  // shows its coefficients.
  const bool first_aliased = fits.prefix_aliased(tau) != 0;
  const bool second_aliased = fits.suffix_aliased(s, tau) != 0;
  const Real* ua = shown<Real>(fits.prefix_u(tau), first_aliased, kNothing.data());
  const Real* ra = shown<Real>(fits.prefix_r(tau), first_aliased, kNothing.data());
  const Real* ub = shown<Real>(fits.suffix_u(s, tau), second_aliased, kNothing.data());
  const Real* rb = shown<Real>(fits.suffix_r(s, tau), second_aliased, kNothing.data());
  out.write(kHeading, {});
  for (int j = 0; j < d.restricted_columns(); ++j) {
    // The names start at varname[1] while the coefficients start at 0, hence j + 1.
    out.write(kModelRow, {Value(d.varname[j + 1]), ua[j], ra[j], ub[j], rb[j]});
  }
  // The causing columns follow the restricted ones and exist only in the unrestricted model, so
  // these rows have one coefficient per part.
  for (int j = d.restricted_columns(); j < d.numreg; ++j) {
    out.write(kCausingRow, {Value(d.varname[j + 1]), ua[j], ub[j]});
  }
  out.write(kLine, {tau, f});
}

// FSTAT of the whole-sample sums; with no causing column left the two
// models are one and F is not formed.
template <numeric::RealType Real>
Real usual_f(ModelSumsOf<Real> sums, int df_den, int df_num) {
  if (df_num == 0) return not_formed<Real>();
  return numeric::FSTAT(sums.ssr_r, sums.ssr_u, df_den, df_num);
}

// The in-sample F of a generated sample whose whole-sample fit has an
// aliased column, on its columns that are not aliased.
template <numeric::RealType Real>
Real reduced_usual_f(const RegressionDesign& generated, TestedDesign& reduced,
                     RegressionPrintoutWorkspaceOf<Real>& printout) {
  // The degrees of freedom must come from the reduced design, not the generated one. With n = 100
  // and one of 6 columns dropped, the denominator has 95 rather than 94. If no causing column is
  // left, usual_f returns NaN.
  reduced.reduce(generated);
  const RegressionDesign& d = reduced.design();
  return usual_f(REGPRINT(d, nullptr, 1, nullptr, printout), d.n - d.numreg, d.numcause);
}

template <numeric::RealType Real>
void every_split_point_summary(const TestSettingsOf<Real>& s, SplitFStatisticsOf<Real>& splits,
                               Real* row) {
  Real quantiles[kNumQuantiles];
  numeric::order_statistics(splits.split_f.data(), s.nsplit(), splits.sorted.data(),
                            splits.order.data(), quantiles);
  for (int j = 0; j < kNumQuantiles; ++j) row[quantile_entry(j)] = quantiles[j];
  Real mean = 0;
  // The weights are indexed by tau itself, but split_f starts at taumin: with taumin = 20,
  // weight[20] belongs to split_f[0].
  for (int tau = s.taumin; tau <= s.taumax; ++tau)
    mean += s.weight[tau] * splits.split_f[tau - s.taumin];
  row[kMeanEntry] = mean;
}

template <numeric::RealType Real>
void formed_split_points_summary(const TestScheme& s, SplitFitsOf<Real>& fits,
                                 SplitFStatisticsOf<Real>& splits, Real* row) {
  // Returns before the equal weight 1 / count, which would divide by zero, and before asking for
  // order statistics of an empty list.
  if (splits.formed == 0) {
    for (int j = 0; j < kNumQuantiles; ++j) row[quantile_entry(j)] = not_formed<Real>();
    row[kMeanEntry] = not_formed<Real>();
    return;
  }
  // Packs the formed values together in order of tau, so that no NaN reaches the sort or the mean.
  // The test is the one list_formed_split_points uses, so count ends equal to splits.formed.
  int count = 0;
  for (int tau = s.taumin; tau <= s.taumax; ++tau) {
    if (fits.split_formed(s, tau))
      splits.formed_f[static_cast<std::size_t>(count++)] = splits.split_f[tau - s.taumin];
  }
  Real quantiles[kNumQuantiles];
  numeric::order_statistics(splits.formed_f.data(), count, splits.sorted.data(),
                            splits.order.data(), quantiles);
  for (int j = 0; j < kNumQuantiles; ++j) row[quantile_entry(j)] = quantiles[j];
  // Equal weights that add up to 1 over the formed points only: 4 formed points get 0.25 each,
  // however many split points the settings have.
  const Real weight = Real(1) / static_cast<Real>(count);
  Real mean = 0;
  for (int i = 0; i < count; ++i) mean += weight * splits.formed_f[static_cast<std::size_t>(i)];
  row[kMeanEntry] = mean;
}

}  // namespace

// Sizes the buffers once for the largest design. The kernel table that the fits and
// split_statistics call through is set separately, by use_kernels.
template <numeric::RealType Real>
SplitStatsWorkspaceOf<Real>::SplitStatsWorkspaceOf(DesignSize size)
    : enclosures(size),
      comparisons(size),
      residuals(size),
      splits(size),
      reduced(size.n, size.k),
      fits(size) {}

template <numeric::RealType Real>
void sample_fits(const RegressionDesign& design, const TestScheme& settings,
                 SplitStatsWorkspaceOf<Real>& work, Real* row, SplitBounds bounds) {
  // Kernels that do not enclose leave nothing to bound.
  const bool certified = kEncloses<Real> && bounds == SplitBounds::kCertified;
  // The order is fixed: the first parts leave the whole sample's sums in the accumulation, these
  // are saved, and only then may the second parts clear them. The enclosures of the second parts
  // in turn read both the saved sums and the first parts' fits.
  fit_first_parts(design, settings, work.accumulation, work.fits);
  if (certified) keep_whole_sample_sums(design.numreg, work.accumulation, work.enclosures);
  fit_second_parts(design, settings, certified, work);
  if constexpr (kEncloses<Real>) {
    if (certified) bound_usual_f(design, *work.accumulation.kernels, work.fits, work.enclosures);
  }
  // In a certified run the in-sample F entry of `row` is not written; a caller that needs the
  // value itself calls usual_f_statistic afterwards.
  if (!certified) usual_f_statistic(design, work, row);
  // The fits are handed over from t = 0 so that they can be indexed by t and the stride. Only the
  // values of t that fit_first_parts selected hold fits of this sample, and t = 0 is never one of
  // them.
  MSEF(design,
       {work.fits.prefix_u(0), work.fits.prefix_r(0), work.fits.stride(),
        &work.fits.prefix_aliased(0)},
       work.residuals.forecast_u.data(), work.residuals.forecast_r.data(), row);
}

template <numeric::RealType Real>
int list_formed_split_points(const TestScheme& settings, SplitStatsWorkspaceOf<Real>& work,
                             Real* row) {
  // Clearing keeps the capacity reserved for nsplit entries, so the list below grows without
  // allocating.
  work.splits.exact_taus.clear();
  for (int tau = settings.taumin; tau <= settings.taumax; ++tau) {
    if (work.fits.split_formed(settings, tau)) {
      work.splits.exact_taus.push_back(tau);
    } else {
      // split_statistics visits only listed split points, so without these two lines the others
      // would keep values from an earlier sample.
      row[split_entry(tau)] = not_formed<Real>();
      work.splits.split_f[tau - settings.taumin] = not_formed<Real>();
    }
  }
  // Kept apart from the list because exact_taus may later be refilled with fewer split points,
  // while order_statistics_and_mean still needs the number formed.
  work.splits.formed = static_cast<int>(work.splits.exact_taus.size());
  return work.splits.formed;
}

template <numeric::RealType Real>
void usual_f_statistic(const RegressionDesign& design, SplitStatsWorkspaceOf<Real>& work,
                       Real* row) {
  // The flag at t = n covers both models. Coefficients of an aliased fit mean nothing, so the
  // design is reduced and fitted anew instead of using the stored fits.
  if (work.fits.prefix_aliased(design.n) != 0) {
    row[kUsualFEntry] = reduced_usual_f(design, work.reduced, work.printout);
    return;
  }
  const ModelSumsOf<Real> sums = whole_sample_sums(design, work.fits, work.residuals);
  row[kUsualFEntry] = usual_f(sums, design.n - design.numreg, design.numcause);
}

// Rounds up, so a last short group counts. If kSplitLanes were 4, 10 listed points would give (10
// + 3) / 4 = 3 groups, the last with 2 points, and an empty list would give 0.
template <numeric::RealType Real>
int split_groups(const SplitStatsWorkspaceOf<Real>& work) {
  return (static_cast<int>(work.splits.exact_taus.size()) + kSplitLanes - 1) / kSplitLanes;
}

template <numeric::RealType Real>
void split_statistics(const RegressionDesign& d, const TestScheme& s,
                      SplitStatsWorkspaceOf<Real>& work, int first_group, int end_group,
                      numeric::SplitLaneCoefficients& lanes, Real* row) {
  const numeric::KernelSample sample{d.y, d.x, d.ld, d.n, d.numreg, d.restricted_columns()};
  const numeric::RunKernelTable<Real>& kernels = *work.accumulation.kernels;
  const int listed = static_cast<int>(work.splits.exact_taus.size());
  Real ssu[kSplitLanes];
  Real ssr[kSplitLanes];
  // A split point is listed once and belongs to one group, so threads working on different groups
  // write different entries of `row` and split_f. What they would otherwise share, the gathered
  // coefficients, comes in through `lanes`.
  for (int group = first_group; group < end_group; ++group) {
    const std::int32_t* taus = work.splits.exact_taus.data() + group * kSplitLanes;
    // The last group may be short. The groups must lie below split_groups(work), which keeps count
    // at 1 or more, as gather_split_lanes requires.
    const int count = std::min(kSplitLanes, listed - group * kSplitLanes);
    gather_split_lanes(d, s, taus, count, work.fits, lanes);
    kernels.cross_sums(sample, lanes, ssu, ssr);
    // Stops at count: the lanes after it repeat the last split point and have no entry of their
    // own.
    for (int lane = 0; lane < count; ++lane) {
      const Real f = numeric::FSTAT(ssr[lane], ssu[lane], d.n - d.numreg, d.numcause);
      row[split_entry(taus[lane])] = f;
      work.splits.split_f[taus[lane] - s.taumin] = f;
    }
  }
}

template <numeric::RealType Real>
void order_statistics_and_mean(const TestSettingsOf<Real>& s, SplitStatsWorkspaceOf<Real>& w,
                               Real* row) {
  // `formed` must be that of this sample, so list_formed_split_points and the statistics of its
  // groups come first. When the counts agree split_f has no gaps and can be used as it is, with
  // the settings' weights.
  if (w.splits.formed == s.nsplit()) {
    every_split_point_summary(s, w.splits, row);
  } else {
    formed_split_points_summary(s, w.fits, w.splits, row);
  }
}

template <numeric::RealType Real>
void sample_statistics(const RegressionDesign& design, const TestSettingsOf<Real>& settings,
                       SplitStatsWorkspaceOf<Real>& work, Real* row) {
  // Each step reads what the one before left in `work`. Here one thread takes all the groups and
  // uses the workspace's own lanes.
  sample_fits(design, settings, work, row);
  list_formed_split_points(settings, work, row);
  split_statistics(design, settings, work, 0, split_groups(work), work.splits.group, row);
  order_statistics_and_mean(settings, work, row);
}

template <numeric::RealType Real>
void own_fit(const TestedDesign& tested, SampleOutput* output, RestrictedFitOf<Real>& saved,
             SplitStatsWorkspaceOf<Real>& work) {
  // The sums REGPRINT returns are dropped here; what counts is the printout and the restricted fit
  // left in `saved`. reduced_usual_f does the reverse, passing neither and using just the sums.
  REGPRINT(tested.design(), output, 0, &saved, work.printout, &tested);
}

template <numeric::RealType Real>
void finish_own_row(const RegressionDesign& design, SampleOutput* output, Real* row,
                    SplitTestResult& result) {
  // Expects the in-sample F in `row` already, so after a certified sample_fits usual_f_statistic
  // has to run first.
  const Real in_sample = row[kUsualFEntry];
  // The same F appears under two entries; the p-value from the F distribution is filed under this
  // one.
  row[kUsualFTheoryEntry] = in_sample;
  const numeric::BasicBetaResult<Real> p =
      usual_f_probability(in_sample, design.numcause, design.n - design.numreg);
  result.usualF = in_sample;
  result.pval[kUsualFTheoryEntry] = p.value;
  if (output != nullptr) print_in_sample_test(*output, in_sample, p);
}

template <numeric::RealType Real>
void print_split_points(report::RecordWriter& report, const RegressionDesign& design,
                        const TestScheme& settings, const Real* row,
                        SplitStatsWorkspaceOf<Real>& work, int first_tau, int last_tau) {
  // F comes from `row` and the coefficients from the fits, so both must belong to the same sample.
  // The range must lie within taumin .. taumax, because the second parts' fits are stored from
  // taumin on; an empty range prints nothing.
  for (int tau = first_tau; tau <= last_tau; ++tau) {
    print_split_point(report, design, settings, tau, row[split_entry(tau)], work.fits);
  }
}

// Every routine in both precisions.
#define QUORVANTELIS_SPLIT_STATS(Real)                                                           \
  template struct SplitStatsWorkspaceOf<Real>;                                                   \
  template void sample_statistics(const RegressionDesign&, const TestSettingsOf<Real>&,          \
                                  SplitStatsWorkspaceOf<Real>&, Real*);                          \
  template void own_fit(const TestedDesign&, SampleOutput*, RestrictedFitOf<Real>&,              \
                        SplitStatsWorkspaceOf<Real>&);                                           \
  template void finish_own_row(const RegressionDesign&, SampleOutput*, Real*, SplitTestResult&); \
  template void print_split_points(report::RecordWriter&, const RegressionDesign&,               \
                                   const TestScheme&, const Real*, SplitStatsWorkspaceOf<Real>&, \
                                   int, int);                                                    \
  template void sample_fits(const RegressionDesign&, const TestScheme&,                          \
                            SplitStatsWorkspaceOf<Real>&, Real*, SplitBounds);                   \
  template void usual_f_statistic(const RegressionDesign&, SplitStatsWorkspaceOf<Real>&, Real*); \
  template int list_formed_split_points(const TestScheme&, SplitStatsWorkspaceOf<Real>&, Real*); \
  template int split_groups(const SplitStatsWorkspaceOf<Real>&);                                 \
  template void split_statistics(const RegressionDesign&, const TestScheme&,                     \
                                 SplitStatsWorkspaceOf<Real>&, int, int,                         \
                                 numeric::SplitLaneCoefficients&, Real*);                        \
  template void order_statistics_and_mean(const TestSettingsOf<Real>&,                           \
                                          SplitStatsWorkspaceOf<Real>&, Real*);
// The templates are defined in this source file, so other files can link only to the
// instantiations made here. A routine added to the header needs a line in the macro as well.
QUORVANTELIS_SPLIT_STATS(float)
QUORVANTELIS_SPLIT_STATS(double)
#undef QUORVANTELIS_SPLIT_STATS

}  // namespace engine
