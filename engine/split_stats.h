// Every statistic of one sample, the sample itself or a generated one.
#pragma once

#include <cstdint>

#include "engine/certified_comparison_work.h"
#include "engine/design_size.h"
#include "engine/fit_accumulation.h"
#include "engine/regression_design.h"
#include "engine/regression_printout.h"
#include "engine/residual_buffers.h"
#include "engine/sample_enclosures.h"
#include "engine/sample_output.h"
#include "engine/split_f_statistics.h"
#include "engine/split_fits.h"
#include "engine/tested_design.h"
#include "numeric/kernels.h"

namespace engine {

// Working storage of a sample's statistics, allocated once per worker and cut to the
// largest design it serves, in parts each written by one step. Nothing in
// it carries from one sample to the next, so samples computed with
// different workspaces give identical rows.
struct SplitStatsWorkspace {
  explicit SplitStatsWorkspace(DesignSize size);

  FitAccumulation accumulation;
  SampleEnclosures enclosures;
  CertifiedComparisonWork comparisons;
  ResidualBuffers residuals;
  SplitFStatistics splits;
  RegressionPrintoutWorkspace printout;
  // A generated sample's design less the columns aliased in its
  // whole-sample fit, for its in-sample F.
  TestedDesign reduced;
  SplitFits fits;

  void use_kernels(const numeric::KernelTable& table) { accumulation.kernels = &table; }
};

// The statistics of a generated sample (y, x) of `design` into `row`: the
// in-sample F (entry 29), the MSE-F statistics, F(tau) for every split point
// (entries 32 + tau), their order statistics and weighted mean. The whole
// sample's fits come from the running cross products at t = n.
void sample_statistics(const RegressionDesign& design, const TestSettings& settings,
                       SplitStatsWorkspace& work, float* row);

// The sample's own whole-sample fits with the regression printout, which is
// all that generating samples needs; its statistics then come from
// sample_statistics, finish_own_row and own_fit_findings.
void own_fit(const TestedDesign& tested, SampleOutput* output, RestrictedFit& saved,
             SplitStatsWorkspace& work);
// What the sample's own row adds to a row that sample_statistics computed:
// entry 28, usualF with its F-distribution p-value (1 for a negative F), and
// the in-sample test's printout.
void finish_own_row(const RegressionDesign& design, SampleOutput* output, float* row,
                    SplitTestResult& result);

// The comparison table and F line of split points first_tau .. last_tau,
// from the row and the fits that own_row or sample_statistics left in `work`.
void print_split_points(report::RecordWriter& report, const RegressionDesign& design,
                        const TestSettings& settings, const float* row, SplitStatsWorkspace& work,
                        int first_tau, int last_tau);

// What sample_fits prepares besides the fits: the in-sample F (entry 29),
// or instead of it the enclosures of the in-sample F and of every F(tau) in
// work.enclosures.
enum class SplitBounds { kNone, kCertified };

// sample_statistics in three steps. The second, F(tau) for the split points
// of groups first_group .. end_group - 1 (kSplitLanes split points of
// work.splits.exact_taus a group, in its order), only reads the fits of the
// first step and writes entries of its own, so several threads may share
// the groups of one sample, each with its own `lanes`.
void sample_fits(const RegressionDesign& design, const TestSettings& settings,
                 SplitStatsWorkspace& work, float* row, SplitBounds bounds = SplitBounds::kNone);
// The in-sample F (entry 29) from the whole-sample fits that sample_fits
// left; of a generated sample whose whole-sample fit has an aliased column,
// from fits without the aliased columns, as the sample's own drops them.
void usual_f_statistic(const RegressionDesign& design, SplitStatsWorkspace& work, float* row);
// Lists in work.splits.exact_taus the split points at which F(tau) is
// formed, and sets F(tau) of the others to NaN in `row` and
// work.splits.split_f; returns how many are formed (also kept in
// work.splits.formed).
int list_formed_split_points(const TestSettings& settings, SplitStatsWorkspace& work, float* row);
int split_groups(const SplitStatsWorkspace& work);
void split_statistics(const RegressionDesign& design, const TestSettings& settings,
                      SplitStatsWorkspace& work, int first_group, int end_group,
                      numeric::SplitLaneCoefficients& lanes, float* row);
// The order statistics and the weighted mean of F(tau) over the split
// points at which it is formed (work.splits.formed of them after
// list_formed_split_points): with the settings' weights when every one is,
// otherwise with equal weights 1 / formed; NaN when none is.
void order_statistics_and_mean(const TestSettings& settings, SplitStatsWorkspace& work, float* row);

}  // namespace engine
