// The bootstrap: samples generated from the restricted model, and the p-values.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/regression_design.h"
#include "engine/regression_printout.h"
#include "engine/split_stats.h"
#include "numeric/random.h"
#include "report/record_writer.h"

namespace engine {

// A generated sample in the layout of the design: ysim with its pre-sample
// slots, xsim with the design's fixed columns and regenerated lag columns.
struct GeneratedSample {
  std::vector<double> ysim_storage =
      std::vector<double>(numeric::kPreSampleSlots + numeric::kMaxObservations, 0.0);
  std::vector<double> xsim =
      std::vector<double>(numeric::kMaxObservations * numeric::kMaxColumns, 0.0);

  // The statistics of the sample, in the entry layout.
  StatisticsRow statistics = make_row();

  double* ysim() { return ysim_storage.data() + numeric::kPreSampleSlots; }

  // Copies the columns that every generated sample shares with the design:
  // the exogenous regressors and the putative causing variables.
  void copy_fixed_columns(const RegressionDesign& design);
};

// Builds generated sample r from the restricted fit, drawing in a fixed
// order: numlag integers for the pre-sample values (ilagdep = 0), then one
// integer (ordinary bootstrap) or one normal deviate (wild) per observation.
void generate_sample(const RegressionDesign& design, const TestSettings& settings,
                     const RestrictedFit& fit, numeric::GeneratorState& generators,
                     GeneratedSample& sample);

// Counts of generated statistics strictly greater than the sample's own.
class ExceedanceCounts {
 public:
  explicit ExceedanceCounts(const TestSettings& settings);
  // A NaN on either side never counts.
  void add(const float* sample_row, const float* generated_row);
  // count / numsim in single precision into pval, for entries 1 .. 27, 29 and
  // the split points. A statistic of the sample that is not a number (an
  // MSE-F horizon that does not qualify, an F of 0/0) has no p-value: NaN,
  // never a count of 0 that would read as strong evidence.
  void write_pvalues(const float* sample_row, float* pval) const;

 private:
  float pvalue(const float* sample_row, int entry) const;

  const TestSettings& settings_;
  std::vector<std::int32_t> counts_;
};

// Generates settings.numsim samples, computes the statistics of each and
// writes the bootstrap p-values of the sample's row into result.pval. A
// console line marks every 1000th sample.
void run_bootstrap(const RegressionDesign& design, const TestSettings& settings,
                   const RestrictedFit& fit, const float* sample_row,
                   numeric::GeneratorState& generators, report::RecordWriter& console,
                   SplitStatsWorkspace& work, GeneratedSample& sample, SplitTestResult& result);

}  // namespace engine
