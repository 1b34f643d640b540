// The regression printout of the unrestricted and the restricted model.
#include "engine/regression_printout.h"

#include <algorithm>

#include "numeric/incomplete_beta.h"

namespace engine {
namespace {

using report::Layout;
using report::Value;

// Variance of the dependent variable, from y rounded to single and summed in
// single precision, as the adjusted R-squared of both models uses it.
float dependent_variance(const double* y, int n) {
  float sum = 0.0f;
  for (int t = 0; t < n; ++t) sum += static_cast<float>(y[t]);
  float mean = sum / static_cast<float>(n);
  float squares = 0.0f;
  for (int t = 0; t < n; ++t) {
    float d = static_cast<float>(y[t]) - mean;
    squares += d * d;
  }
  return squares / static_cast<float>(n - 1);
}

// The coefficient table, s-squared and adjusted R-squared of one fit on `m`
// columns with `df` residual degrees of freedom.
void print_model(SampleOutput& output, const char* heading_layout,
                 const RegressionDesign& design, const numeric::OlsResult& fit, int m, int df,
                 float variance) {
  static const Layout kColumnTitles(R"(/, A8, 1X, "  coef      t ratio   sig. level")");
  static const Layout kCoefficient("A8, 1X, F7.4, 3X, F9.3, F11.3");
  static const Layout kS2(R"(/, "s-squared      = ", E20.8)");
  static const Layout kAdjustedR2(R"("adj. R-squared = ", F20.4)");
  report::RecordWriter& report = output.report();
  report.write(Layout(heading_layout), {});
  report.write(kColumnTitles, {Value(design.varname[0])});
  for (int j = 0; j < m; ++j) {
    const numeric::BetaResult sig = numeric::TPROB(fit.tratio[j], df);
    if (!sig.converged) output.pause(numeric::kNoConvergence);
    report.write(kCoefficient,
                 {Value(design.varname[j + 1]), fit.coef[j], fit.tratio[j], sig.value});
  }
  float adjusted = 1.0f - ((fit.ssr / static_cast<float>(df)) / variance);
  report.write(kS2, {fit.s2});
  report.write(kAdjustedR2, {adjusted});
}

}  // namespace

ModelSums REGPRINT(const RegressionDesign& design, SampleOutput* output,
                   std::int32_t replication, RestrictedFit* saved,
                   RegressionPrintoutWorkspace& work) {
  const int n = design.n;
  const int k = design.numreg;
  const int kr = design.restricted_columns();
  const auto outputs = output != nullptr ? numeric::OlsOutputs::kEverything
                                         : numeric::OlsOutputs::kResiduals;
  const double* y = design.y;
  const double* x = design.x;
  ModelSums sums{};
  float variance = 0.0f;
  numeric::OLS(y, x, design.ld, n, k, work.fit, work.ols, outputs);
  sums.ssr_u = work.fit.ssr;
  if (output != nullptr) {
    variance = dependent_variance(y, n);
    print_model(*output, R"(/, "Unrestricted Model")", design, work.fit, k, n - k, variance);
  }
  numeric::OLS(y, x, design.ld, n, kr, work.fit, work.ols, outputs);
  sums.ssr_r = work.fit.ssr;
  if (replication == 0) {
    std::copy(work.fit.resid, work.fit.resid + n, saved->resid);
    std::copy(work.fit.coef, work.fit.coef + kr, saved->coef);
  }
  if (output != nullptr) {
    print_model(*output, R"~(/, "Restricted Model  (numcause variates omitted)")~", design,
                work.fit, kr, n - kr, variance);
  }
  return sums;
}

}  // namespace engine
