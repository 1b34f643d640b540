// REGPRINT: both models fitted to a whole sample, printed on request.
#pragma once

#include <cstdint>

#include "engine/regression_design.h"
#include "engine/sample_output.h"
#include "engine/tested_design.h"
#include "numeric/least_squares.h"

namespace engine {

// The restricted model of the sample itself, from which the bootstrap
// generates its samples, in the run's Real.
template <numeric::RealType Real>
struct RestrictedFitOf {
  Real coef[numeric::kMaxColumns];
  Real resid[numeric::kMaxObservations];
};
using RestrictedFit = RestrictedFitOf<float>;

struct ModelSums {
  float ssr_u;
  float ssr_r;
};

struct RegressionPrintoutWorkspace {
  numeric::OlsResult fit;
  numeric::OlsWorkspace ols;
};

// Fits the unrestricted model (all numreg columns) and the restricted model
// (the first numreg - numcause) to observations 1 .. n of (y, x) and returns
// their sums of squared residuals. With `output` given, both models are
// written to it with t ratios, significance levels, s-squared and adjusted
// R-squared (and a pause where a significance level's fraction did not converge). For replication 0
// the restricted coefficients and residuals are kept in *saved, which must then be given; no other
// replication touches it. With `tested` given, `design` is its design, and the printout lists the
// columns of the design it was made from, an aliased one by its name and
// "aliased" alone; s-squared, the t tests and the adjusted R-squared use the
// columns fitted.
ModelSums REGPRINT(const RegressionDesign& design, SampleOutput* output, std::int32_t replication,
                   RestrictedFit* saved, RegressionPrintoutWorkspace& work,
                   const TestedDesign* tested = nullptr);

}  // namespace engine
