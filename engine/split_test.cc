// The test of one sample.
#include "engine/split_test.h"

namespace engine {

void SPLITTEST(const RegressionDesign& design, const TestSettings& settings,
               numeric::GeneratorState& generators, report::RecordWriter& report,
               report::RecordWriter& console, EngineWorkspace& work, SplitTestResult& result) {
  float* row = work.sample_row.data();
  SPLITSTATS(design, settings, 0, &report, work.restricted.get(), *work.stats, row, &result);
  for (int i = 1; i <= kLastSummaryEntry; ++i) result.stat[i] = row[i];
  for (int tau = settings.taumin; tau <= settings.taumax; ++tau) {
    result.stat[split_entry(tau)] = row[split_entry(tau)];
  }
  run_bootstrap(design, settings, *work.restricted, row, generators, console, *work.stats,
                work.sample, result);
}

}  // namespace engine
