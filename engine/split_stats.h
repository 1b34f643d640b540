// SPLITSTATS: every statistic of one sample, the sample itself or a generated one.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/regression_design.h"
#include "engine/regression_printout.h"
#include "numeric/least_squares.h"
#include "report/record_writer.h"

namespace engine {

// Working storage of SPLITSTATS, allocated once and reused for every sample
// it computes. Nothing in it carries from one sample to the next, so samples
// computed with different workspaces give identical rows.
struct SplitStatsWorkspace {
  numeric::CrossProducts running;
  numeric::LuWorkspace lu;
  double row_values[numeric::kMaxColumns];
  // Coefficients of the fits on observations 1 .. t (the first parts of
  // the splits and the estimation windows of the forecasts), by t.
  float prefix_u[(numeric::kMaxObservations + 1) * numeric::kMaxColumns];
  float prefix_r[(numeric::kMaxObservations + 1) * numeric::kMaxColumns];
  // Coefficients of the fits on observations tau + 1 .. n, by tau.
  float suffix_u[(numeric::kMaxSplits + 1) * numeric::kMaxColumns];
  float suffix_r[(numeric::kMaxSplits + 1) * numeric::kMaxColumns];
  float resid_u[numeric::kMaxObservations];
  float resid_r[numeric::kMaxObservations];
  float forecast_u[numeric::kMaxObservations];
  float forecast_r[numeric::kMaxObservations];
  float split_f[numeric::kMaxSplits];
  std::int32_t order[numeric::kMaxSplits];
  RegressionPrintoutWorkspace printout;

  static std::unique_ptr<SplitStatsWorkspace> create() {
    return std::make_unique<SplitStatsWorkspace>();
  }
};

// Computes row `replication` of the statistics for the sample (y, x) of
// `design`: the in-sample F (entry 29), the MSE-F statistics, F(tau) for
// every split point (entries 32 + tau), their 21 order statistics (3 .. 23)
// and weighted mean (1). For replication 0 it also keeps the restricted fit
// in *saved, sets entry 28 to the in-sample F and fills `sample_result`'s
// usualF and its F-distribution p-value. With `report` given it writes the
// regression printout, the in-sample test and every split point's
// comparison table and F line.
void SPLITSTATS(const RegressionDesign& design,
                const TestSettings& settings, std::int32_t replication, report::RecordWriter* report,
                RestrictedFit* saved, SplitStatsWorkspace& work, float* row,
                SplitTestResult* sample_result = nullptr);

}  // namespace engine
