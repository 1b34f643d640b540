// Generation of bootstrap samples and the p-values they give.
#include "engine/bootstrap.h"

#include <cmath>
#include <limits>


namespace engine {
namespace {

using numeric::kLeadingDimension;

double* column(std::vector<double>& x, int j) { return x.data() + (j - 1) * kLeadingDimension; }
const double* column(const double* x, int j) { return x + (j - 1) * kLeadingDimension; }

void draw_presample_values(const RegressionDesign& d, const TestSettings& s,
                           numeric::GeneratorState& g, double* ysim) {
  if (s.ilagdep == 0) {
    // Observations of the sample drawn with replacement, for s = 1 - numlag .. 0.
    for (int t = 1 - d.numlag; t <= 0; ++t) ysim[t - 1] = d.y[numeric::irand(g, d.n) - 1];
  } else {
    // The sample's own starting values: lag j at observation 1 is y(1 - j).
    for (int j = 1; j <= d.numlag; ++j) ysim[-j] = column(d.x, j)[0];
  }
}

}  // namespace

void GeneratedSample::copy_fixed_columns(const RegressionDesign& design) {
  for (int j = design.numlag + 1; j <= design.numreg; ++j) {
    const double* from = column(design.x, j);
    std::copy(from, from + design.n, column(xsim, j));
  }
}

void generate_sample(const RegressionDesign& d, const TestSettings& s, const RestrictedFit& fit,
                     numeric::GeneratorState& g, GeneratedSample& sample) {
  double* ysim = sample.ysim();
  const int kr = d.restricted_columns();
  if (d.numlag > 0) draw_presample_values(d, s, g, ysim);
  for (int t = 1; t <= d.n; ++t) {
    // The lag columns follow the generated series, so each observation
    // depends on those before it.
    for (int j = 1; j <= d.numlag; ++j) column(sample.xsim, j)[t - 1] = ysim[t - j - 1];
    double fitted = 0.0;
    for (int j = 1; j <= kr; ++j) {
      fitted += static_cast<double>(fit.coef[j - 1]) * column(sample.xsim, j)[t - 1];
    }
    float u;
    if (s.iwild == 0) {
      u = fit.resid[numeric::irand(g, d.n) - 1];
    } else {
      // Each residual stays at its own observation, scaled by a normal deviate.
      u = fit.resid[t - 1] * numeric::RNORM(g, g.rnSeed);
    }
    ysim[t - 1] = fitted + static_cast<double>(u);
  }
}

ExceedanceCounts::ExceedanceCounts(const TestSettings& settings)
    : settings_(settings), counts_(kResultEntries + 1, 0) {}

void ExceedanceCounts::add(const float* sample_row, const float* generated_row) {
  for (int i = 1; i <= kLastSummaryEntry; ++i) {
    if (i != kUsualFTheoryEntry && generated_row[i] > sample_row[i]) ++counts_[i];
  }
  for (int tau = settings_.taumin; tau <= settings_.taumax; ++tau) {
    int i = split_entry(tau);
    if (generated_row[i] > sample_row[i]) ++counts_[i];
  }
}

float ExceedanceCounts::pvalue(const float* sample_row, int entry) const {
  if (std::isnan(sample_row[entry])) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(counts_[entry]) / static_cast<float>(settings_.numsim);
}

void ExceedanceCounts::write_pvalues(const float* sample_row, float* pval) const {
  for (int i = 1; i <= kLastSummaryEntry; ++i) {
    if (i != kUsualFTheoryEntry) pval[i] = pvalue(sample_row, i);
  }
  for (int tau = settings_.taumin; tau <= settings_.taumax; ++tau) {
    pval[split_entry(tau)] = pvalue(sample_row, split_entry(tau));
  }
}

void run_bootstrap(const RegressionDesign& design, const TestSettings& settings,
                   const RestrictedFit& fit, const float* sample_row,
                   numeric::GeneratorState& generators, report::RecordWriter& console,
                   SplitStatsWorkspace& work, GeneratedSample& sample, SplitTestResult& result) {
  static const report::Layout kProgress(R"(" working on simulation ", I5, " out of ", I5)");
  float* row = sample.statistics.data();
  ExceedanceCounts counts(settings);
  sample.copy_fixed_columns(design);
  RegressionDesign generated = design;
  generated.y = sample.ysim();
  generated.x = sample.xsim.data();
  for (int r = 1; r <= settings.numsim; ++r) {
    if (r % 1000 == 0) console.write(kProgress, {r, settings.numsim});
    generate_sample(design, settings, fit, generators, sample);
    SPLITSTATS(generated, settings, r, nullptr, nullptr, work, row);
    counts.add(sample_row, row);
  }
  counts.write_pvalues(sample_row, result.pval.data());
}

}  // namespace engine
