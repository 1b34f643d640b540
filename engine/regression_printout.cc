// The regression printout of the unrestricted and the restricted model.
#include "engine/regression_printout.h"

#include <algorithm>
#include <cmath>

#include "numeric/incomplete_beta.h"

namespace engine {
namespace {

using report::Layout;
using report::Value;

// Variance of the dependent variable, from y rounded to Real and summed in
// Real, as the adjusted R-squared of both models uses it.
template <numeric::RealType Real>
Real dependent_variance(const double* y, int n) {
  Real sum = 0;
  for (int t = 0; t < n; ++t) sum += static_cast<Real>(y[t]);
  Real mean = sum / static_cast<Real>(n);
  Real squares = 0;
  for (int t = 0; t < n; ++t) {
    Real d = static_cast<Real>(y[t]) - mean;
    squares += d * d;
  }
  return squares / static_cast<Real>(n - 1);
}

// The columns a printed model lists: those of the design it was fitted on,
// or those of the design given for the sample, the aliased ones marked.
struct PrintedColumns {
  const RegressionDesign& fitted;
  const TestedDesign* tested;

  const std::string& name(int j) const {
    return tested != nullptr ? tested->given().varname[j] : fitted.varname[j];
  }
  bool aliased(int j) const { return tested != nullptr && tested->aliased(j); }
  int listed(int fitted_columns, bool restricted) const {
    if (tested == nullptr) return fitted_columns;
    return restricted ? tested->given().restricted_columns() : tested->given().numreg;
  }
};

// The coefficient table, s-squared and adjusted R-squared of one fit with
// `df` residual degrees of freedom, kept as values in `model` too; `diag`
// holds the diagonal of the fit's inverse cross products.
template <numeric::RealType Real>
void print_model(SampleOutput& output, const char* heading_layout, const PrintedColumns& columns,
                 const numeric::BasicOlsResult<Real>& fit, const Real* diag, int listed, int df,
                 Real variance, FittedModel& model) {
  static const Layout kColumnTitles(R"(/, A8, 1X, "  coef      t ratio   sig. level")");
  static const Layout kCoefficient("A8, 1X, F7.4, 3X, F9.3, F11.3");
  static const Layout kAliased(R"(A8, 1X, "aliased")");
  static const Layout kS2(R"(/, "s-squared      = ", E20.8)");
  static const Layout kAdjustedR2(R"("adj. R-squared = ", F20.4)");
  report::RecordWriter& report = output.report();
  report.write(Layout(heading_layout), {});
  report.write(kColumnTitles, {Value(columns.name(0))});
  model.terms.resize(static_cast<std::size_t>(listed));
  int j = 0;  // the fitted column of the next listed column that is not aliased
  for (int listed_column = 1; listed_column <= listed; ++listed_column) {
    ModelTerm& term = model.terms[static_cast<std::size_t>(listed_column - 1)];
    term.name = columns.name(listed_column);
    term.aliased = columns.aliased(listed_column);
    const Value name(columns.name(listed_column));
    if (term.aliased) {
      term.coef = term.se = term.tratio = term.sig = kNotFormed;
      report.write(kAliased, {name});
      continue;
    }
    const numeric::BasicBetaResult<Real> sig = numeric::TPROB(fit.tratio[j], df);
    if (!sig.converged) output.pause(numeric::kNoConvergence);
    report.write(kCoefficient, {name, fit.coef[j], fit.tratio[j], sig.value});
    term.coef = fit.coef[j];
    term.se = std::sqrt(fit.s2 * diag[j]);
    term.tratio = fit.tratio[j];
    term.sig = sig.value;
    ++j;
  }
  Real adjusted = Real(1) - ((fit.ssr / static_cast<Real>(df)) / variance);
  report.write(kS2, {fit.s2});
  report.write(kAdjustedR2, {adjusted});
  model.s2 = fit.s2;
  model.adjusted_r2 = adjusted;
}

}  // namespace

template <numeric::RealType Real>
ModelSumsOf<Real> REGPRINT(const RegressionDesign& design, SampleOutput* output,
                           std::int32_t replication,
                           std::type_identity_t<RestrictedFitOf<Real>>* saved,
                           RegressionPrintoutWorkspaceOf<Real>& work, const TestedDesign* tested) {
  const PrintedColumns columns{design, tested};
  const int n = design.n;
  const int k = design.numreg;
  const int kr = design.restricted_columns();
  const auto outputs =
      output != nullptr ? numeric::OlsOutputs::kEverything : numeric::OlsOutputs::kResiduals;
  const double* y = design.y;
  const double* x = design.x;
  ModelSumsOf<Real> sums{};
  Real variance = 0;
  numeric::OLS(y, x, design.ld, n, k, work.fit, work.ols, outputs);
  sums.ssr_u = work.fit.ssr;
  if (output != nullptr) {
    variance = dependent_variance<Real>(y, n);
    print_model(*output, R"(/, "Unrestricted Model")", columns, work.fit, work.ols.diag,
                columns.listed(k, false), n - k, variance, output->models().unrestricted);
  }
  numeric::OLS(y, x, design.ld, n, kr, work.fit, work.ols, outputs);
  sums.ssr_r = work.fit.ssr;
  if (replication == 0) {
    std::copy(work.fit.resid, work.fit.resid + n, saved->resid);
    std::copy(work.fit.coef, work.fit.coef + kr, saved->coef);
  }
  if (output != nullptr) {
    print_model(*output, R"~(/, "Restricted Model  (numcause variates omitted)")~", columns,
                work.fit, work.ols.diag, columns.listed(kr, true), n - kr, variance,
                output->models().restricted);
  }
  return sums;
}

#define QUORVANTELIS_REGRESSION_PRINTOUT(Real)                                              \
  template ModelSumsOf<Real> REGPRINT(const RegressionDesign&, SampleOutput*, std::int32_t, \
                                      RestrictedFitOf<Real>*,                               \
                                      RegressionPrintoutWorkspaceOf<Real>&, const TestedDesign*);
QUORVANTELIS_REGRESSION_PRINTOUT(float)
QUORVANTELIS_REGRESSION_PRINTOUT(double)
#undef QUORVANTELIS_REGRESSION_PRINTOUT

}  // namespace engine
