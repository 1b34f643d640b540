// SPLITTEST: the complete test of one sample, its own statistics and their bootstrap p-values.
#pragma once

#include "engine/regression_design.h"
#include "numeric/random.h"
#include "report/record_writer.h"

namespace engine {

// Tests `design` for Granger causality on the calling thread: writes its
// regression printout, in-sample test and split tables to `report`, then
// draws settings.numsim bootstrap samples from `generators` and fills
// `result`: stat and pval of entries 1 .. 29 and of the split points
// taumin .. taumax (other split entries are left as they were), and usualF.
// A run of many samples uses TestRunner, which gives the same bytes.
void SPLITTEST(const RegressionDesign& design, const TestSettings& settings,
               numeric::GeneratorState& generators, report::RecordWriter& report,
               report::RecordWriter& console, SplitTestResult& result);

}  // namespace engine
