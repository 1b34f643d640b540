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
#include "numeric/real_type.h"

namespace engine {

// Working storage of a sample's statistics in Real, allocated once per
// worker and cut to the largest design it serves, in parts each written by
// one step. Nothing in it carries from one sample to the next, so samples
// computed with different workspaces give identical rows.
template <numeric::RealType Real>
struct SplitStatsWorkspaceOf {
  explicit SplitStatsWorkspaceOf(DesignSize size);

  FitAccumulationOf<Real> accumulation;
  SampleEnclosures enclosures;
  CertifiedComparisonWorkOf<Real> comparisons;
  ResidualBuffersOf<Real> residuals;
  SplitFStatisticsOf<Real> splits;
  RegressionPrintoutWorkspaceOf<Real> printout;
  // A generated sample's design less the columns aliased in its
  // whole-sample fit, for its in-sample F.
  TestedDesign reduced;
  SplitFitsOf<Real> fits;

  void use_kernels(const numeric::RunKernelTable<Real>& table) { accumulation.kernels = &table; }
};
using SplitStatsWorkspace = SplitStatsWorkspaceOf<float>;

// The statistics in Real of a generated sample (y, x) of `design` into
// `row`: the in-sample F (entry 29), the MSE-F statistics, F(tau) for every
// split point (entries 32 + tau), their order statistics and weighted mean.
// The whole sample's fits come from the running cross products at t = n.
template <numeric::RealType Real>
void sample_statistics(const RegressionDesign& design, const TestSettingsOf<Real>& settings,
                       SplitStatsWorkspaceOf<Real>& work, Real* row);

// The sample's own whole-sample fits with the regression printout, which is
// all that generating samples needs; its statistics then come from
// sample_statistics, finish_own_row and own_fit_findings.
template <numeric::RealType Real>
void own_fit(const TestedDesign& tested, SampleOutput* output, RestrictedFitOf<Real>& saved,
             SplitStatsWorkspaceOf<Real>& work);
// What the sample's own row adds to a row that sample_statistics computed:
// entry 28, usualF with its F-distribution p-value (1 for a negative F), and
// the in-sample test's printout.
template <numeric::RealType Real>
void finish_own_row(const RegressionDesign& design, SampleOutput* output, Real* row,
                    SplitTestResult& result);

// The comparison table and F line of split points first_tau .. last_tau,
// from the row and the fits that own_row or sample_statistics left in `work`.
template <numeric::RealType Real>
void print_split_points(report::RecordWriter& report, const RegressionDesign& design,
                        const TestScheme& scheme, const Real* row,
                        SplitStatsWorkspaceOf<Real>& work, int first_tau, int last_tau);

// What sample_fits prepares besides the fits: the in-sample F (entry 29),
// or instead of it the enclosures of the in-sample F and of every F(tau) in
// work.enclosures, where the kernels of Real give them.
enum class SplitBounds { kNone, kCertified };

// sample_statistics in three steps. The second, F(tau) for the split points
// of groups first_group .. end_group - 1 (kSplitLanes split points of
// work.splits.exact_taus a group, in its order), only reads the fits of the
// first step and writes entries of its own, so several threads may share
// the groups of one sample, each with its own `lanes`.
template <numeric::RealType Real>
void sample_fits(const RegressionDesign& design, const TestScheme& scheme,
                 SplitStatsWorkspaceOf<Real>& work, Real* row,
                 SplitBounds bounds = SplitBounds::kNone);
// The in-sample F (entry 29) from the whole-sample fits that sample_fits
// left; of a generated sample whose whole-sample fit has an aliased column,
// from fits without the aliased columns, as the sample's own drops them.
template <numeric::RealType Real>
void usual_f_statistic(const RegressionDesign& design, SplitStatsWorkspaceOf<Real>& work,
                       Real* row);
// Lists in work.splits.exact_taus the split points at which F(tau) is
// formed, and sets F(tau) of the others to NaN in `row` and
// work.splits.split_f; returns how many are formed (also kept in
// work.splits.formed).
template <numeric::RealType Real>
int list_formed_split_points(const TestScheme& scheme, SplitStatsWorkspaceOf<Real>& work,
                             Real* row);
template <numeric::RealType Real>
int split_groups(const SplitStatsWorkspaceOf<Real>& work);
template <numeric::RealType Real>
void split_statistics(const RegressionDesign& design, const TestScheme& scheme,
                      SplitStatsWorkspaceOf<Real>& work, int first_group, int end_group,
                      numeric::SplitLaneCoefficients& lanes, Real* row);
// The order statistics and the weighted mean of F(tau) over the split
// points at which it is formed (work.splits.formed of them after
// list_formed_split_points): with the settings' weights when every one is,
// otherwise with equal weights 1 / formed; NaN when none is.
template <numeric::RealType Real>
void order_statistics_and_mean(const TestSettingsOf<Real>& settings,
                               SplitStatsWorkspaceOf<Real>& work, Real* row);

}  // namespace engine
