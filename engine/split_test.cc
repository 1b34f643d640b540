// The test of one sample.
#include "engine/split_test.h"

#include "engine/test_runner.h"

namespace engine {
namespace {

// Receives the finished sample from the runner and copies its results entry by entry, so that
// entries of the caller's result outside the copied ranges keep what they held.
class KeepResult final : public SampleSink {
 public:
  explicit KeepResult(SplitTestResult& result) : result_(result) {}
  void begin(int) override {}
  void end(int, const SplitTestResult& result) override {
    result_.usualF = result.usualF;
    // The loop below skips this p-value, since is_bootstrapped_summary is false for entry 28.
    result_.pval[kUsualFTheoryEntry] = result.pval[kUsualFTheoryEntry];
    for (int i = 1; i <= kLastSummaryEntry; ++i) {
      result_.stat[i] = result.stat[i];
      if (is_bootstrapped_summary(i)) result_.pval[i] = result.pval[i];
    }
    // Split points sit at 32 + tau, so taumin 5 starts at entry 37.
    for (int tau = settings_taumin; tau <= settings_taumax; ++tau) {
      result_.stat[split_entry(tau)] = result.stat[split_entry(tau)];
      result_.pval[split_entry(tau)] = result.pval[split_entry(tau)];
    }
  }
  // These defaults make an empty range: until both are set, end() copies no split entries.
  int settings_taumin = 0;
  int settings_taumax = -1;

 private:
  SplitTestResult& result_;
};

}  // namespace

void SPLITTEST(const RegressionDesign& design, const TestSettings& settings,
               numeric::GeneratorState& generators, report::RecordWriter& report,
               report::RecordWriter& console, SplitTestResult& result) {
  TestRunner runner(1, {design.n, design.numreg, settings.nsplit()});
  KeepResult keep(result);
  // Both bounds must be set before run(), because end() reads them.
  keep.settings_taumin = settings.taumin;
  keep.settings_taumax = settings.taumax;
  const SampleTest test{design, settings};
  runner.run({&test, 1}, generators, report, console, keep);
}

}  // namespace engine
