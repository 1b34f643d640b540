// SPLITSTATS: every statistic of one sample, the sample itself or a generated one.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/regression_design.h"
#include "engine/regression_printout.h"
#include "engine/sample_output.h"
#include "engine/tested_design.h"
#include "numeric/cross_sample_bounds.h"
#include "numeric/kernels.h"
#include "numeric/least_squares.h"

namespace engine {

// The largest design a workspace serves: observations, regressor columns and
// split points. Workspaces are cut to it, not to the program's capacities.
struct DesignSize {
  int n = 0;
  int k = 0;
  int nsplit = 0;
};

// Comparisons of generated samples with the sample's own row, and how many
// of them the enclosures decided, by kind of statistic.
struct ComparisonTally {
  long split = 0;
  long split_decided = 0;
  long order = 0;
  long order_decided = 0;
  long mean = 0;
  long mean_decided = 0;
  long usual = 0;
  long usual_decided = 0;
};

// Working storage of SPLITSTATS, allocated once and reused for every sample
// it computes. Nothing in it carries from one sample to the next, so samples
// computed with different workspaces give identical rows.
class SplitStatsWorkspace {
 public:
  explicit SplitStatsWorkspace(DesignSize size);

  // Coefficients of the fits on observations 1 .. t (the first parts of the
  // splits, the estimation windows of the forecasts and, at t = n, the whole
  // sample), and of the fits on tau + 1 .. n, the second parts.
  float* prefix_u(int t) { return prefix_u_.data() + t * stride_; }
  float* prefix_r(int t) { return prefix_r_.data() + t * stride_; }
  float* suffix_u(const TestSettings& s, int tau) {
    return suffix_u_.data() + (tau - s.taumin) * stride_;
  }
  float* suffix_r(const TestSettings& s, int tau) {
    return suffix_r_.data() + (tau - s.taumin) * stride_;
  }
  int stride() const { return stride_; }
  // Whether those fits have an aliased column (either model: the restricted
  // model's columns come first, so its aliased columns are the unrestricted
  // model's too).
  std::uint8_t& prefix_aliased(int t) { return prefix_aliased_[static_cast<std::size_t>(t)]; }
  std::uint8_t& suffix_aliased(const TestSettings& s, int tau) {
    return suffix_aliased_[static_cast<std::size_t>(tau - s.taumin)];
  }
  // F(tau) is formed where neither part's fits have an aliased column.
  bool split_formed(const TestSettings& s, int tau) const {
    return prefix_aliased_[static_cast<std::size_t>(tau)] == 0 &&
           suffix_aliased_[static_cast<std::size_t>(tau - s.taumin)] == 0;
  }

  // Running cross products with y'y, and the fits waiting to be solved side
  // by side, with the split points and y'y of second parts among them.
  numeric::CrossProducts running;
  double running_yy = 0.0;
  numeric::LaneSystems systems;
  numeric::LaneSolveWork lane_work;
  int pending = 0;
  float* pending_u[numeric::kLanes] = {};
  float* pending_r[numeric::kLanes] = {};
  std::uint8_t* pending_aliased[numeric::kLanes] = {};
  std::uint8_t spare_aliased[numeric::kLanes] = {};
  int pending_tau[numeric::kLanes] = {};
  double pending_yy[numeric::kLanes] = {};
  float spare_coef[2][numeric::kLanes][numeric::kMaxColumns] = {};
  double row_values[numeric::kMaxColumns] = {};
  numeric::SplitLaneCoefficients group = {};

  // The whole sample's cross products and norms, a first part's cross
  // products, and the enclosure of F(tau) of every split point, for
  // certified comparisons.
  numeric::CrossProducts full;
  double full_yy = 0.0;
  numeric::ColumnNorms full_norms = {};
  numeric::LaneSystems no_rows = {};  // the sums of a part without rows: all zero
  numeric::Interval usual_bounds = numeric::kUnbounded;  // of the in-sample F
  std::vector<numeric::Interval> split_bounds;
  // The split points whose F(tau) split_statistics computes, and for the
  // certified comparisons the state of each split point and the single
  // bounds of its F(tau), unsorted and sorted.
  std::vector<std::int32_t> exact_taus;
  std::vector<std::uint8_t> split_state;
  std::vector<float> low, high, sorted_low, sorted_high;
  ComparisonTally tally;

  std::vector<float> resid_u, resid_r;
  std::vector<float> forecast_u, forecast_r;
  std::vector<float> split_f, sorted, formed_f;
  std::vector<std::int32_t> order;
  int formed = 0;  // split points at which F(tau) is formed, as listed last
  RegressionPrintoutWorkspace printout;
  // A generated sample's design less the columns aliased in its
  // whole-sample fit, for its in-sample F.
  TestedDesign reduced;

 private:
  int stride_;
  std::vector<float> prefix_u_, prefix_r_, suffix_u_, suffix_r_;
  std::vector<std::uint8_t> prefix_aliased_, suffix_aliased_;
};

// The statistics of a generated sample (y, x) of `design` into `row`: the
// in-sample F (entry 29), the MSE-F statistics, F(tau) for every split point
// (entries 32 + tau), their order statistics and weighted mean. The whole
// sample's fits come from the running cross products at t = n.
void sample_statistics(const RegressionDesign& design, const TestSettings& settings,
                       SplitStatsWorkspace& work, float* row);

// The sample's own row (replication 0) on tested.design(), as sample_statistics computes it,
// with entry 28 set to the in-sample F, the restricted fit kept in `saved`
// and `result`'s usualF, F-distribution p-value and findings filled. With
// `output` given, the regression printout and the in-sample test are written
// to it.
void own_row(const TestedDesign& tested, const TestSettings& settings, SampleOutput* output,
             RestrictedFit& saved, SplitStatsWorkspace& work, float* row, SplitTestResult& result);

// own_row in two steps: the whole-sample fits with the regression printout,
// which is all that generating samples needs, then the statistics with the
// findings of the sample's own fits.
void own_fit(const TestedDesign& tested, SampleOutput* output, RestrictedFit& saved,
             SplitStatsWorkspace& work);
void own_statistics(const TestedDesign& tested, const TestSettings& settings, SampleOutput* output,
                    SplitStatsWorkspace& work, float* row, SplitTestResult& result);
// What own_statistics adds to a row that sample_statistics computed before
// the findings (own_fit_findings): entry 28, usualF with its F-distribution
// p-value (1 for a negative F), and the in-sample test's printout.
void finish_own_row(const RegressionDesign& design, SampleOutput* output, float* row,
                    SplitTestResult& result);

// The comparison table and F line of split points first_tau .. last_tau,
// from the row and the fits that own_row or sample_statistics left in `work`.
void print_split_points(report::RecordWriter& report, const RegressionDesign& design,
                        const TestSettings& settings, const float* row, SplitStatsWorkspace& work,
                        int first_tau, int last_tau);

// What sample_fits prepares besides the fits: the in-sample F (entry 29),
// or instead of it the enclosures of the in-sample F in work.usual_bounds
// and of every F(tau) in work.split_bounds.
enum class SplitBounds { kNone, kCertified };

// sample_statistics in three steps. The second, F(tau) for the split points
// of groups first_group .. end_group - 1 (kSplitLanes split points of
// work.exact_taus a group, in its order), only reads the fits of the first
// step and writes entries of its own, so several threads may share the
// groups of one sample, each with its own `lanes`.
void sample_fits(const RegressionDesign& design, const TestSettings& settings,
                 SplitStatsWorkspace& work, float* row, SplitBounds bounds = SplitBounds::kNone);
// The in-sample F (entry 29) from the whole-sample fits that sample_fits
// left; of a generated sample whose whole-sample fit has an aliased column,
// from fits without the aliased columns, as the sample's own drops them.
void usual_f_statistic(const RegressionDesign& design, SplitStatsWorkspace& work, float* row);
// Lists in work.exact_taus the split points at which F(tau) is formed, and
// sets F(tau) of the others to NaN in `row` and work.split_f; returns how
// many are formed (also kept in work.formed).
int list_formed_split_points(const TestSettings& settings, SplitStatsWorkspace& work, float* row);
int split_groups(const SplitStatsWorkspace& work);
void split_statistics(const RegressionDesign& design, const TestSettings& settings,
                      SplitStatsWorkspace& work, int first_group, int end_group,
                      numeric::SplitLaneCoefficients& lanes, float* row);
// The order statistics and the weighted mean of F(tau) over the split
// points at which it is formed (work.formed of them after
// list_formed_split_points): with the settings' weights when every one is,
// otherwise with equal weights 1 / formed; NaN when none is.
void order_statistics_and_mean(const TestSettings& settings, SplitStatsWorkspace& work, float* row);

// Computes row `replication` of the statistics for the sample (y, x) of
// `design`, as sample_statistics does. For replication 0 it also keeps the
// restricted fit in *saved, sets entry 28 to the in-sample F and fills
// `sample_result`'s usualF, its F-distribution p-value and the findings of
// the sample's own fits. With `output` given it writes the regression
// printout, the in-sample test and every split point's comparison table and
// F line.
void SPLITSTATS(const RegressionDesign& design, const TestSettings& settings,
                std::int32_t replication, SampleOutput* output, RestrictedFit* saved,
                SplitStatsWorkspace& work, float* row, SplitTestResult* sample_result = nullptr);

}  // namespace engine
