// Generation of bootstrap samples and the p-values they give.
#include "engine/bootstrap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Generates samples that obey the restricted model and counts how often their statistics exceed
// the sample's own. draw_sample takes the random numbers and build_sample uses them without
// touching the stream, so building can happen on another thread or in another order with the same
// result. The fixed columns must be copied before the first build; the lag columns are rewritten
// in each. ExceedanceCounts gathers the comparisons and divides them by the number of simulations
// at the end. Columns are numbered from 1 and stored one after another, ld apart.
const double* column(const RegressionDesign& d, int j) { return d.x + (j - 1) * d.ld; }

}  // namespace

template <numeric::RealType Real>
void draw_sample(const DrawPlan& plan, numeric::GeneratorStateOf<Real>& g,
                 SampleDrawsOf<Real>& draws) {
  for (int s = 0; s < plan.presample_draws(); ++s) draws.presample[s] = numeric::irand(g, plan.n);
  // Only one of the two arrays is filled; the other keeps what an earlier sample left, so
  // build_sample must be given the same plan.
  if (plan.iwild == 0) {
    for (int t = 0; t < plan.n; ++t) draws.residual[t] = numeric::irand(g, plan.n);
  } else {
    for (int t = 0; t < plan.n; ++t) draws.normal[t] = numeric::RNORM(g, g.rnSeed);
  }
}

// The branches must match those of draw_sample, or every later sample would get different numbers.
// With n = 100, numlag = 4 and iwild = 0, both pass 104 integers when ilagdep = 0 and 100
// otherwise.
template <numeric::RealType Real>
void skip_sample(const DrawPlan& plan, numeric::GeneratorStateOf<Real>& g) {
  numeric::skip_irand(g, plan.presample_draws());
  if (plan.iwild == 0) {
    numeric::skip_irand(g, plan.n);
  } else {
    numeric::skip_normals(g, plan.n);
  }
}

// The view points into this object's storage, so it must not outlive it; one view serves for
// successive samples built there.
template <numeric::RealType Real>
RegressionDesign GeneratedSampleOf<Real>::view(const RegressionDesign& design) const {
  RegressionDesign generated = design;
  generated.y = storage.y();
  generated.x = storage.x();
  generated.ld = storage.ld();
  return generated;
}

template <numeric::RealType Real>
void GeneratedSampleOf<Real>::copy_fixed_columns(const RegressionDesign& design) {
  // Columns 1 to numlag are left out because build_sample fills them from the generated series.
  for (int j = design.numlag + 1; j <= design.numreg; ++j) {
    const double* from = column(design, j);
    std::copy(from, from + design.n, storage.column(j));
  }
}

template <numeric::RealType Real>
void build_sample(const RegressionDesign& d, const DrawPlan& plan, const RestrictedFitOf<Real>& fit,
                  const SampleDrawsOf<Real>& draws, GeneratedSampleOf<Real>& sample) {
  double* ysim = sample.ysim();
  numeric::SampleStorage& xsim = sample.storage;
  const int kr = d.restricted_columns();
  const int lags = plan.numlag;
  // ysim[t - 1] holds observation t, so pre-sample values have negative indices: with 4 lags they
  // fill ysim[-4] to ysim[-1], the oldest first. Drawn observation numbers count from 1, hence the
  // - 1 on reading y.
  if (plan.ilagdep == 0) {
    // Observations of the sample drawn with replacement, for s = 1 - lags .. 0.
    for (int s = 0; s < lags; ++s) ysim[s - lags] = d.y[draws.presample[s] - 1];
  } else {
    // The sample's own starting values: lag l at observation 1 is y(1 - l).
    for (int l = 1; l <= lags; ++l)
      ysim[-l] = d.start != nullptr ? d.start[l - 1] : column(d, l)[0];
  }
  // Must run in ascending order. At t = 1 a lag of 2 reads ysim[-2], a pre-sample value; at t = 3
  // it reads ysim[0], which the first pass generated.
  for (int t = 1; t <= d.n; ++t) {
    // The lag columns follow the generated series, so each observation
    // depends on those before it.
    for (int j = 1; j <= d.numlag; ++j) xsim.x_at(t, j) = ysim[t - d.lag(j) - 1];
    // The sum stops at the restricted columns, so the variables under test have no part in the
    // generated series.
    double fitted = 0.0;
    for (int j = 1; j <= kr; ++j) fitted += static_cast<double>(fit.coef[j - 1]) * xsim.x_at(t, j);
    // Wild: each residual stays at its own observation, scaled by a normal deviate.
    const Real u = plan.iwild == 0 ? fit.resid[draws.residual[t - 1] - 1]
                                   : fit.resid[t - 1] * draws.normal[t - 1];
    ysim[t - 1] = fitted + static_cast<double>(u);
  }
}

template <numeric::RealType Real>
void generate_sample(const RegressionDesign& design, const TestScheme& settings,
                     const RestrictedFitOf<Real>& fit, numeric::GeneratorStateOf<Real>& generators,
                     GeneratedSampleOf<Real>& sample) {
  // Does not copy the fixed columns; the caller must have done so for this design.
  const DrawPlan plan(design, settings);
  draw_sample(plan, generators, sample.draws);
  build_sample(design, plan, fit, sample.draws, sample);
}

ExceedanceCounts::ExceedanceCounts(const TestScheme& settings) { reset(settings); }

void ExceedanceCounts::reset(const TestScheme& settings) {
  settings_ = settings;
  // Counts are indexed by entry number, so the highest split point's entry needs one slot more
  // than its number. assign also clears the counts of an earlier use.
  counts_.assign(static_cast<std::size_t>(split_entry(settings.taumax) + 1), 0);
}

template <numeric::RealType Real>
void ExceedanceCounts::add(const Real* sample_row, const Real* generated_row) {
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
  // Both sides must cover the same entries: the loop runs over this object's size and reads that
  // many from the other.
  for (std::size_t i = 0; i < counts_.size(); ++i) counts_[i] += other[i];
}

template <numeric::RealType Real>
Real ExceedanceCounts::pvalue(const Real* sample_row, int entry) const {
  if (std::isnan(sample_row[entry])) return std::numeric_limits<Real>::quiet_NaN();
  // The divisor is the planned number of simulations, not the number added so far, so all must be
  // in first: 25 exceedances of 500 give 0.05.
  return static_cast<Real>(counts_[entry]) / static_cast<Real>(settings_.numsim);
}

template <numeric::RealType Real>
void ExceedanceCounts::write_pvalues(const Real* sample_row, Real* pval) const {
  // Summary entries without a bootstrap p-value are left in pval as the caller set them.
  for (int i = 1; i <= kLastSummaryEntry; ++i) {
    if (is_bootstrapped_summary(i)) pval[i] = pvalue(sample_row, i);
  }
  for (int tau = settings_.taumin; tau <= settings_.taumax; ++tau) {
    pval[split_entry(tau)] = pvalue(sample_row, split_entry(tau));
  }
}

// The generated samples and their counts in both precisions.
#define QUORVANTELIS_BOOTSTRAP(Real)                                                            \
  template void draw_sample(const DrawPlan&, numeric::GeneratorStateOf<Real>&,                  \
                            SampleDrawsOf<Real>&);                                              \
  template void skip_sample(const DrawPlan&, numeric::GeneratorStateOf<Real>&);                 \
  template struct GeneratedSampleOf<Real>;                                                      \
  template void build_sample(const RegressionDesign&, const DrawPlan&,                          \
                             const RestrictedFitOf<Real>&, const SampleDrawsOf<Real>&,          \
                             GeneratedSampleOf<Real>&);                                         \
  template void generate_sample(const RegressionDesign&, const TestScheme&,                     \
                                const RestrictedFitOf<Real>&, numeric::GeneratorStateOf<Real>&, \
                                GeneratedSampleOf<Real>&);                                      \
  template void ExceedanceCounts::add(const Real*, const Real*);                                \
  template void ExceedanceCounts::write_pvalues(const Real*, Real*) const;
// The templates are defined in this source file, so other files can link only to the precisions
// instantiated here. pvalue needs no line of its own, as only write_pvalues calls it.
QUORVANTELIS_BOOTSTRAP(float)
QUORVANTELIS_BOOTSTRAP(double)
#undef QUORVANTELIS_BOOTSTRAP

}  // namespace engine
