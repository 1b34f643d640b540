// The statistics and the complete test of one sample on the calling thread, as the tests call them.
#pragma once

#include <type_traits>

#include "engine/own_fit_findings.h"
#include "engine/regression_design.h"
#include "engine/sample_runner.h"
#include "engine/split_stats.h"
#include "numeric/random.h"
#include "numeric/real_type.h"
#include "report/record_writer.h"
#include "engine/written_events.h"

namespace engine {

// The sample's own row (replication 0) on tested.design(), as
// sample_statistics computes it, with entry 28 set to the in-sample F, the
// restricted fit kept in `saved` and `result`'s usualF, F-distribution
// p-value and findings filled. With `output` given, the regression printout
// and the in-sample test are written to it.
template <numeric::RealType Real>
void own_row(const TestedDesign& tested, const TestSettingsOf<Real>& settings,
             SampleOutput* output, RestrictedFitOf<Real>& saved, SplitStatsWorkspaceOf<Real>& work,
             Real* row, SplitTestResult& result) {
  own_fit(tested, output, saved, work);
  sample_statistics(tested.design(), settings, work, row);
  finish_own_row(tested.design(), output, row, result);
  result.findings = own_fit_findings(tested, settings, work.fits, work.printout);
}

// Computes row `replication` of the statistics for the sample (y, x) of
// `design`, as sample_statistics does. For replication 0 it also keeps the
// restricted fit in *saved, sets entry 28 to the in-sample F and fills
// `sample_result`'s usualF, its F-distribution p-value and the findings of
// the sample's own fits. With `output` given it writes the regression
// printout, the in-sample test and every split point's comparison table and
// F line.
template <numeric::RealType Real>
void SPLITSTATS(const RegressionDesign& design, const TestSettingsOf<Real>& settings,
                std::int32_t replication, SampleOutput* output,
                std::type_identity_t<RestrictedFitOf<Real>>* saved,
                SplitStatsWorkspaceOf<Real>& work, Real* row,
                SplitTestResult* sample_result = nullptr) {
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
  if (output != nullptr) REGPRINT<Real>(design, output, replication, nullptr, work.printout);
  sample_statistics(design, settings, work, row);
  if (output != nullptr) {
    print_split_points(output->report(), design, settings, row, work, settings.taumin,
                       settings.taumax);
  }
}

// Copies the entries a one-sample test fills into the caller's result,
// leaving the split entries outside taumin .. taumax as the caller had them.
class KeepResult final : public WrittenEvents {
 public:
  KeepResult(report::RecordWriter& report, report::RecordWriter& console,
             const TestSettings& settings, SplitTestResult& result)
      : WrittenEvents(report, console), settings_(settings), result_(result) {}
  void end(int, const SplitTestResult& result) override {
    result_.usualF = result.usualF;
    result_.findings = result.findings;
    for (int i = 1; i <= kLastSummaryEntry; ++i) copy(result, i);
    for (int tau = settings_.taumin; tau <= settings_.taumax; ++tau) copy(result, split_entry(tau));
  }

 private:
  void copy(const SplitTestResult& from, int entry) {
    result_.stat[entry] = from.stat[entry];
    result_.pval[entry] = from.pval[entry];
  }

  const TestSettings& settings_;
  SplitTestResult& result_;
};

// Tests `design` for Granger causality on the calling thread: writes its
// regression printout, in-sample test and split tables to `report`, then
// draws settings.numsim bootstrap samples from `generators` and fills
// `result`: stat and pval of entries 1 .. 29 and of the split points
// taumin .. taumax (other split entries are left as they were), and usualF.
inline void SPLITTEST(const RegressionDesign& design, const TestSettings& settings,
                      numeric::GeneratorState& generators, report::RecordWriter& report,
                      report::RecordWriter& console, SplitTestResult& result) {
  SampleRunner runner(1, {design.n, design.numreg, settings.nsplit()});
  KeepResult keep(report, console, settings, result);
  const SampleTest test{design, settings};
  runner.run({&test, 1}, generators, keep);
}

}  // namespace engine
