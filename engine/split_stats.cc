// The statistics of one sample: in-sample F, MSE-F, split F(tau), order statistics and mean.
#include "engine/split_stats.h"

#include "engine/mse_f.h"
#include "numeric/incomplete_beta.h"
#include "numeric/order_statistics.h"

namespace engine {
namespace {

using numeric::kMaxColumns;
using report::Layout;
using report::Value;

float* coefficients(float* store, int index) { return store + index * kMaxColumns; }

void solve_both_models(SplitStatsWorkspace& w, int k, int kr, float* unrestricted, float* restricted) {
  numeric::solve_least_squares(w.running, k, w.lu, unrestricted);
  if (kr > 0) numeric::solve_least_squares(w.running, kr, w.lu, restricted);
}

// Fits on observations 1 .. t for every t that is a split point or a
// forecast origin. The cross products grow one observation at a time in
// ascending order, which is the order a fresh sum over 1 .. t takes.
void fit_first_parts(const RegressionDesign& d, const TestSettings& s, SplitStatsWorkspace& w) {
  const int k = d.numreg;
  const int kr = d.restricted_columns();
  const int first_origin = first_forecast_origin(d.n, k);
  w.running.clear(k);
  for (int t = 1; t < d.n; ++t) {
    numeric::gather_row(d.x, t - 1, k, w.row_values);
    w.running.add(w.row_values, d.y[t - 1], k);
    if ((t >= s.taumin && t <= s.taumax) || t >= first_origin) {
      solve_both_models(w, k, kr, coefficients(w.prefix_u, t), coefficients(w.prefix_r, t));
    }
  }
}

// Fits on observations tau + 1 .. n for every split point tau. The cross
// products grow from observation n downwards; the order of the sums in the
// normal equations is free, and this one costs a single pass.
void fit_second_parts(const RegressionDesign& d, const TestSettings& s, SplitStatsWorkspace& w) {
  const int k = d.numreg;
  const int kr = d.restricted_columns();
  w.running.clear(k);
  for (int t = d.n; t > s.taumin; --t) {
    numeric::gather_row(d.x, t - 1, k, w.row_values);
    w.running.add(w.row_values, d.y[t - 1], k);
    const int tau = t - 1;
    if (tau <= s.taumax) {
      solve_both_models(w, k, kr, coefficients(w.suffix_u, tau), coefficients(w.suffix_r, tau));
    }
  }
}

// Sums of squares of two residual vectors, each in single precision in
// ascending order; the two sums are independent and run side by side.
void sums_of_squares(const float* a, const float* b, int n, float& sum_a, float& sum_b) {
  float sa = 0.0f;
  float sb = 0.0f;
  for (int t = 0; t < n; ++t) {
    sa += a[t] * a[t];
    sb += b[t] * b[t];
  }
  sum_a = sa;
  sum_b = sb;
}

// F(tau): each part fitted with the coefficients estimated on the other one.
float split_statistic(const RegressionDesign& d, int tau, SplitStatsWorkspace& w) {
  const double* y = d.y;
  const double* x = d.x;
  const int n = d.n;
  const int k = d.numreg;
  const int kr = d.restricted_columns();
  numeric::form_residuals(y, x, tau, k, coefficients(w.suffix_u, tau), w.resid_u);
  numeric::form_residuals(y + tau, x + tau, n - tau, k, coefficients(w.prefix_u, tau), w.resid_u + tau);
  numeric::form_residuals(y, x, tau, kr, coefficients(w.suffix_r, tau), w.resid_r);
  numeric::form_residuals(y + tau, x + tau, n - tau, kr, coefficients(w.prefix_r, tau), w.resid_r + tau);
  float ssu = 0.0f;
  float ssr = 0.0f;
  sums_of_squares(w.resid_u, w.resid_r, n, ssu, ssr);
  return numeric::FSTAT(ssr, ssu, n - k, d.numcause);
}

void print_in_sample_test(report::RecordWriter& report, float usual_f, float p) {
  static const Layout kInSample(R"(/, "Usual insample test for null of ", "no Granger causality:", /, "             F =     ", F8.4, /, "             P =     ", F8.4, /, /)");
  report.write(kInSample, {usual_f, p});
}

void print_comparison_table(report::RecordWriter& report, const RegressionDesign& d, int tau,
                            SplitStatsWorkspace& w) {
  static const Layout kHeading(R"(/, 12X, "first sample          second sample")");
  static const Layout kModelRow("A8, 1X, F7.4, 3X, F7.4, 5X, F7.4, 3X, F7.4");
  static const Layout kCausingRow("A8, 1X, F7.4, 15X, F7.4");
  const float* ua = coefficients(w.prefix_u, tau);
  const float* ra = coefficients(w.prefix_r, tau);
  const float* ub = coefficients(w.suffix_u, tau);
  const float* rb = coefficients(w.suffix_r, tau);
  report.write(kHeading, {});
  for (int j = 0; j < d.restricted_columns(); ++j) {
    report.write(kModelRow, {Value(d.varname[j + 1]), ua[j], ra[j], ub[j], rb[j]});
  }
  for (int j = d.restricted_columns(); j < d.numreg; ++j) {
    report.write(kCausingRow, {Value(d.varname[j + 1]), ua[j], ub[j]});
  }
}

void print_split_statistic(report::RecordWriter& report, int tau, float f) {
  static const Layout kLine(R"("For itau = ", I5, " F statistic =", F20.6)");
  report.write(kLine, {tau, f});
}

void order_statistics_and_mean(const TestSettings& s, SplitStatsWorkspace& w, float* row) {
  float quantiles[numeric::kNumQuantiles];
  numeric::SORT(w.order, w.split_f, s.nsplit(), numeric::kNumQuantiles,
                numeric::kQuantileProbabilities, quantiles);
  for (int j = 0; j < numeric::kNumQuantiles; ++j) row[kFirstQuantileEntry + j] = quantiles[j];
  float mean = 0.0f;
  for (int tau = s.taumin; tau <= s.taumax; ++tau) mean += s.weight[tau] * w.split_f[tau - s.taumin];
  row[kMeanEntry] = mean;
}

}  // namespace

void SPLITSTATS(const RegressionDesign& design,
                const TestSettings& settings, std::int32_t replication, report::RecordWriter* report,
                RestrictedFit* saved, SplitStatsWorkspace& work, float* row,
                SplitTestResult* sample_result) {
  const int df = design.n - design.numreg;
  ModelSums sums = REGPRINT(design, report, replication, saved, work.printout);
  float in_sample = numeric::FSTAT(sums.ssr_r, sums.ssr_u, df, design.numcause);
  row[kUsualFEntry] = in_sample;
  if (replication == 0) row[kUsualFTheoryEntry] = in_sample;
  if (sample_result != nullptr) {
    sample_result->usualF = in_sample;
    sample_result->pval[kUsualFTheoryEntry] = numeric::FPROB(in_sample, design.numcause, df);
    if (report != nullptr) {
      print_in_sample_test(*report, in_sample, sample_result->pval[kUsualFTheoryEntry]);
    }
  }
  fit_first_parts(design, settings, work);
  fit_second_parts(design, settings, work);
  MSEF(design, {work.prefix_u, work.prefix_r}, work.forecast_u, work.forecast_r, row);
  for (int tau = settings.taumin; tau <= settings.taumax; ++tau) {
    float f = split_statistic(design, tau, work);
    row[split_entry(tau)] = f;
    work.split_f[tau - settings.taumin] = f;
    if (report != nullptr) {
      print_comparison_table(*report, design, tau, work);
      print_split_statistic(*report, tau, f);
    }
  }
  order_statistics_and_mean(settings, work, row);
}

}  // namespace engine
