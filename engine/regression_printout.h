// REGPRINT: both models fitted to a whole sample, printed on request.
#pragma once

#include <cstdint>
#include <type_traits>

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

template <numeric::RealType Real>
struct ModelSumsOf {
  Real ssr_u;
  Real ssr_r;
};
using ModelSums = ModelSumsOf<float>;

template <numeric::RealType Real>
struct RegressionPrintoutWorkspaceOf {
  numeric::BasicOlsResult<Real> fit;
  numeric::BasicOlsWorkspace<Real> ols;
};
using RegressionPrintoutWorkspace = RegressionPrintoutWorkspaceOf<float>;

// Fits the unrestricted model (all numreg columns) and the restricted model
// (the first numreg - numcause) to observations 1 .. n of (y, x) in Real and
// returns their sums of squared residuals. With `output` given, both models are
// written to it with t ratios, significance levels, s-squared and adjusted
// R-squared (and a pause where a significance level's fraction did not converge). For replication 0
// the restricted coefficients and residuals are kept in *saved, which must then be given; no other
// replication touches it. With `tested` given, `design` is its design, and the printout lists the
// columns of the design it was made from, an aliased one by its name and
// "aliased" alone; s-squared, the t tests and the adjusted R-squared use the
// columns fitted.
// The printed numbers are formed in Real and kept in double in the output's
// models; their text is the same in either precision for the same values.
template <numeric::RealType Real>
ModelSumsOf<Real> REGPRINT(const RegressionDesign& design, SampleOutput* output,
                           std::int32_t replication,
                           std::type_identity_t<RestrictedFitOf<Real>>* saved,
                           RegressionPrintoutWorkspaceOf<Real>& work,
                           const TestedDesign* tested = nullptr);

}  // namespace engine
