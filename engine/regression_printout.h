// REGPRINT: both models fitted to a whole sample, printed on request.
#pragma once

#include <cstdint>

#include "engine/regression_design.h"
#include "numeric/least_squares.h"
#include "engine/sample_output.h"

namespace engine {

// The restricted model of the sample itself, from which the bootstrap
// generates its samples.
struct RestrictedFit {
  float coef[numeric::kMaxColumns];
  float resid[numeric::kMaxObservations];
};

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
// R-squared (and a pause where a significance level's fraction did not converge). For replication 0 the restricted coefficients and residuals are
// kept in *saved, which must then be given; no other replication touches it.
ModelSums REGPRINT(const RegressionDesign& design, SampleOutput* output,
                   std::int32_t replication, RestrictedFit* saved,
                   RegressionPrintoutWorkspace& work);

}  // namespace engine
