// The bootstrap: samples generated from the restricted model, and the p-values.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/regression_design.h"
#include "engine/regression_printout.h"
#include "numeric/random.h"
#include "numeric/real_type.h"
#include "numeric/sample_storage.h"

namespace engine {

// Which draws a generated sample takes from the random stream.
struct DrawPlan {
  int n = 0;
  int numlag = 0;
  int iwild = 0;
  int ilagdep = 0;

  DrawPlan() = default;
  DrawPlan(const RegressionDesign& design, const TestScheme& settings)
      : n(design.n),
        numlag(design.presample_lags()),
        iwild(settings.iwild),
        ilagdep(settings.ilagdep) {}
  int presample_draws() const { return ilagdep == 0 ? numlag : 0; }
};

// What the random stream gives one generated sample: the observation
// numbers of its pre-sample values (ilagdep = 0), then per observation a
// residual number (ordinary bootstrap) or a normal deviate in Real (wild).
template <numeric::RealType Real>
struct SampleDrawsOf {
  std::vector<std::int32_t> presample;
  std::vector<std::int32_t> residual;
  std::vector<Real> normal;

  explicit SampleDrawsOf(int n = numeric::kMaxObservations)
      : presample(numeric::kPreSampleSlots), residual(n), normal(n) {}
};
using SampleDraws = SampleDrawsOf<float>;

// Takes one generated sample's draws from the stream, in this order:
// numlag integers for the pre-sample values (ilagdep = 0), then one integer
// (ordinary bootstrap) or one normal deviate (wild) per observation in
// ascending order. This is the only routine that draws for the bootstrap, so
// the order in which a run walks the stream cannot drift from the draws used.
template <numeric::RealType Real>
void draw_sample(const DrawPlan& plan, numeric::GeneratorStateOf<Real>& generators,
                 SampleDrawsOf<Real>& draws);

// The stream as draw_sample leaves it, the draws not kept: what walking past
// a generated sample that is tested elsewhere costs.
template <numeric::RealType Real>
void skip_sample(const DrawPlan& plan, numeric::GeneratorStateOf<Real>& generators);

// A generated sample in the layout of the design: ysim with its pre-sample
// slots, xsim with the design's fixed columns and regenerated lag columns.
template <numeric::RealType Real>
struct GeneratedSampleOf {
  numeric::SampleStorage storage;
  SampleDrawsOf<Real> draws;

  explicit GeneratedSampleOf(int n = numeric::kMaxObservations, int k = numeric::kMaxColumns)
      : storage(n, k), draws(n) {}

  double* ysim() { return storage.y(); }
  // The design of the generated sample, with the names of `design`.
  RegressionDesign view(const RegressionDesign& design) const;

  // Copies the columns that every generated sample shares with the design:
  // the exogenous regressors and the putative causing variables.
  void copy_fixed_columns(const RegressionDesign& design);
};
using GeneratedSample = GeneratedSampleOf<float>;

// Builds a generated sample from the restricted fit and its draws: the
// pre-sample values, then for each observation its lags, the fitted value
// summed in double and the drawn error term, formed in Real (the wild
// bootstrap's residual times its deviate). The fixed columns must be in place.
template <numeric::RealType Real>
void build_sample(const RegressionDesign& design, const DrawPlan& plan,
                  const RestrictedFitOf<Real>& fit, const SampleDrawsOf<Real>& draws,
                  GeneratedSampleOf<Real>& sample);

// Draws and builds the next generated sample.
template <numeric::RealType Real>
void generate_sample(const RegressionDesign& design, const TestScheme& settings,
                     const RestrictedFitOf<Real>& fit, numeric::GeneratorStateOf<Real>& generators,
                     GeneratedSampleOf<Real>& sample);

// Counts of generated statistics strictly greater than the sample's own.
// Counts of several workers add up exactly to those of one.
class ExceedanceCounts {
 public:
  explicit ExceedanceCounts(const TestScheme& settings);
  void reset(const TestScheme& settings);
  // Rows in the run's Real; a NaN on either side never counts.
  template <numeric::RealType Real>
  void add(const Real* sample_row, const Real* generated_row);
  void add(const ExceedanceCounts& other);
  // Counts as another process sent them: exactly as many as values() holds.
  void add(std::span<const std::int32_t> other);
  // Every count, in the order add(span) takes them.
  std::span<const std::int32_t> values() const { return counts_; }
  // count / numsim, both rounded to Real and divided in Real, into pval, for
  // entries 1 .. 27, 29 and the split points. A statistic of the sample that
  // is not a number (an MSE-F horizon that does not qualify, an F of 0/0) has
  // no p-value: NaN, never a count of 0 that would read as strong evidence.
  template <numeric::RealType Real>
  void write_pvalues(const Real* sample_row, Real* pval) const;

 private:
  template <numeric::RealType Real>
  Real pvalue(const Real* sample_row, int entry) const;

  TestScheme settings_;
  std::vector<std::int32_t> counts_;
};

}  // namespace engine
