// SPLITTEST: the complete test of one sample, its own statistics and their bootstrap p-values.
#pragma once

#include <memory>

#include "engine/bootstrap.h"
#include "engine/regression_design.h"
#include "engine/split_stats.h"
#include "numeric/random.h"
#include "report/record_writer.h"

namespace engine {

// Everything the engine works in, allocated once for the run and reused by
// every sample it tests.
struct EngineWorkspace {
  std::unique_ptr<SplitStatsWorkspace> stats = SplitStatsWorkspace::create();
  std::unique_ptr<RestrictedFit> restricted = std::make_unique<RestrictedFit>();
  GeneratedSample sample;
  StatisticsRow sample_row = make_row();
};

// Tests `design` for Granger causality: writes its regression printout,
// in-sample test and split tables to `report`, then draws settings.numsim
// bootstrap samples from `generators` and fills `result`: stat and pval of
// entries 1 .. 29 and of the split points taumin .. taumax (other split
// entries are left as they were), and usualF.
void SPLITTEST(const RegressionDesign& design, const TestSettings& settings,
               numeric::GeneratorState& generators, report::RecordWriter& report,
               report::RecordWriter& console, EngineWorkspace& work, SplitTestResult& result);

}  // namespace engine
