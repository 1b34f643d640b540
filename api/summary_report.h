// The summary tables written after every test of a sample.
#pragma once

#include "engine/regression_design.h"
#include "report/record_writer.h"

namespace api {

// The split table, the 21 order statistics, the mean, the usual F test and
// the MSE-F statistics of `result`, for the split points taumin .. taumax.
void write_summary(report::RecordWriter& report, const engine::SplitTestResult& result, int numsim,
                   int taumin, int taumax);

}  // namespace api
