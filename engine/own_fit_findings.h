// What the sample's own fits show beyond its statistics: an exact fit and singular split parts.
#pragma once

#include "engine/regression_design.h"
#include "engine/regression_printout.h"

namespace engine {

// The findings of the fits of `design` itself, for the run's warnings:
// whether its unrestricted whole-sample fit is exact, and which fits of
// either model, on the whole sample and on the parts of the split points of
// `settings`, meet an exactly zero pivot. A column that vanishes in a part
// always does; a column equal to another there (a dummy that is the
// constant) only where its elimination cancels exactly, which rounding in
// the factors' multipliers sometimes prevents. `work` is scratch. For the
// sample's own row only: it repeats the row's factorisations, which the
// generated samples must not pay for.
OwnFitFindings own_fit_findings(const RegressionDesign& design, const TestSettings& settings,
                                RegressionPrintoutWorkspace& work);

}  // namespace engine
