// The scalars of an in-process test's outcome.
#include "embed/test_outcome.h"

#include <limits>

#include "pairs/adjusted_rows.h"

namespace embed {

// The full sample's usual F row, as the scalars of the outcome: each the
// double that a reader of the file takes from its text.
void set_usual_f(TestOutcome& outcome) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  outcome.usual_f = outcome.p_theory = outcome.p_bootstrap = none;
  const numeric::Precision precision = outcome.precision;
  for (const files::ResultRow& row : outcome.rows) {
    if (row.window != 0 || row.statistic != "usual_F") continue;
    outcome.usual_f = pairs::as_written(row.value, precision);
    outcome.p_bootstrap = pairs::as_written(row.p_bootstrap, precision);
    outcome.p_theory = pairs::as_written(row.p_theory.value_or(none), precision);
  }
}

}  // namespace embed
