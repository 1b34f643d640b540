// The complete test of one sample on the calling thread, as the tests call it.
#pragma once

#include "engine/regression_design.h"
#include "engine/sample_runner.h"
#include "numeric/random.h"
#include "report/record_writer.h"
#include "engine/written_events.h"

namespace engine {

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
