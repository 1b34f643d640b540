// What the sample's own fits show beyond its statistics: an exact fit, aliased columns, statistics
// not formed.
#pragma once

#include "engine/regression_design.h"
#include "engine/regression_printout.h"
#include "engine/split_fits.h"
#include "engine/tested_design.h"

namespace engine {

// The findings of the fits of the sample itself, for the run's warnings and
// the results table's notes: whether its unrestricted whole-sample fit is
// exact, which columns were aliased in its whole-sample fit, and at which
// split points and horizons a fit has a further aliased column. `fits` are
// those of the sample's own row, from sample_statistics on tested.design();
// `printout` is scratch. For the sample's own row only: the generated
// samples must not pay for it.
template <numeric::RealType Real>
OwnFitFindings own_fit_findings(const TestedDesign& tested, const TestScheme& settings,
                                SplitFitsOf<Real>& fits,
                                RegressionPrintoutWorkspaceOf<Real>& printout);

}  // namespace engine
