// Generation of bootstrap samples and the p-values they give.
#include "engine/bootstrap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

const double* column(const RegressionDesign& d, int j) { return d.x + (j - 1) * d.ld; }

}  // namespace

void draw_sample(const DrawPlan& plan, numeric::GeneratorState& g, SampleDraws& draws) {
  for (int s = 0; s < plan.presample_draws(); ++s) draws.presample[s] = numeric::irand(g, plan.n);
  if (plan.iwild == 0) {
    for (int t = 0; t < plan.n; ++t) draws.residual[t] = numeric::irand(g, plan.n);
  } else {
    for (int t = 0; t < plan.n; ++t) draws.normal[t] = numeric::RNORM(g, g.rnSeed);
  }
}

void skip_sample(const DrawPlan& plan, numeric::GeneratorState& g) {
  numeric::skip_irand(g, plan.presample_draws());
  if (plan.iwild == 0) {
    numeric::skip_irand(g, plan.n);
  } else {
    numeric::skip_normals(g, plan.n);
  }
}

RegressionDesign GeneratedSample::view(const RegressionDesign& design) const {
  RegressionDesign generated = design;
  generated.y = storage.y();
  generated.x = storage.x();
  generated.ld = storage.ld();
  return generated;
}

void GeneratedSample::copy_fixed_columns(const RegressionDesign& design) {
  for (int j = design.numlag + 1; j <= design.numreg; ++j) {
    const double* from = column(design, j);
    std::copy(from, from + design.n, storage.column(j));
  }
}

void build_sample(const RegressionDesign& d, const DrawPlan& plan, const RestrictedFit& fit,
                  const SampleDraws& draws, GeneratedSample& sample) {
  double* ysim = sample.ysim();
  numeric::SampleStorage& xsim = sample.storage;
  const int kr = d.restricted_columns();
  const int lags = plan.numlag;
  if (plan.ilagdep == 0) {
    // Observations of the sample drawn with replacement, for s = 1 - lags .. 0.
    for (int s = 0; s < lags; ++s) ysim[s - lags] = d.y[draws.presample[s] - 1];
  } else {
    // The sample's own starting values: lag l at observation 1 is y(1 - l).
    for (int l = 1; l <= lags; ++l)
      ysim[-l] = d.start != nullptr ? d.start[l - 1] : column(d, l)[0];
  }
  for (int t = 1; t <= d.n; ++t) {
    // The lag columns follow the generated series, so each observation
    // depends on those before it.
    for (int j = 1; j <= d.numlag; ++j) xsim.x_at(t, j) = ysim[t - d.lag(j) - 1];
    double fitted = 0.0;
    for (int j = 1; j <= kr; ++j) fitted += static_cast<double>(fit.coef[j - 1]) * xsim.x_at(t, j);
    // Wild: each residual stays at its own observation, scaled by a normal deviate.
    const float u = plan.iwild == 0 ? fit.resid[draws.residual[t - 1] - 1]
                                    : fit.resid[t - 1] * draws.normal[t - 1];
    ysim[t - 1] = fitted + static_cast<double>(u);
  }
}

void generate_sample(const RegressionDesign& design, const TestSettings& settings,
                     const RestrictedFit& fit, numeric::GeneratorState& generators,
                     GeneratedSample& sample) {
  const DrawPlan plan(design, settings);
  draw_sample(plan, generators, sample.draws);
  build_sample(design, plan, fit, sample.draws, sample);
}

ExceedanceCounts::ExceedanceCounts(const TestSettings& settings) { reset(settings); }

void ExceedanceCounts::reset(const TestSettings& settings) {
  settings_ = settings;
  counts_.assign(static_cast<std::size_t>(split_entry(settings.taumax) + 1), 0);
}

void ExceedanceCounts::add(const float* sample_row, const float* generated_row) {
  for (int i = 1; i <= kLastSummaryEntry; ++i) {
    if (is_bootstrapped_summary(i) && generated_row[i] > sample_row[i]) ++counts_[i];
  }
  for (int tau = settings_.taumin; tau <= settings_.taumax; ++tau) {
    int i = split_entry(tau);
    if (generated_row[i] > sample_row[i]) ++counts_[i];
  }
}

void ExceedanceCounts::add(const ExceedanceCounts& other) { add(other.values()); }

void ExceedanceCounts::add(std::span<const std::int32_t> other) {
  for (std::size_t i = 0; i < counts_.size(); ++i) counts_[i] += other[i];
}

float ExceedanceCounts::pvalue(const float* sample_row, int entry) const {
  if (std::isnan(sample_row[entry])) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(counts_[entry]) / static_cast<float>(settings_.numsim);
}

void ExceedanceCounts::write_pvalues(const float* sample_row, float* pval) const {
  for (int i = 1; i <= kLastSummaryEntry; ++i) {
    if (is_bootstrapped_summary(i)) pval[i] = pvalue(sample_row, i);
  }
  for (int tau = settings_.taumin; tau <= settings_.taumax; ++tau) {
    pval[split_entry(tau)] = pvalue(sample_row, split_entry(tau));
  }
}

}  // namespace engine
