// The aliasing rule of least-squares fits, column by column.
#include "numeric/aliased_columns.h"

namespace numeric {

// `u` holds the current row only, while `lower` and `inverse` keep the rows before it, so columns
// must be taken in order. k may be at most kMaxColumns.
int mark_aliased_columns(const double* xx, int k, bool* aliased, double* residual) {
  double lower[kMaxColumns * kMaxColumns];
  double inverse[kMaxColumns];
  double u[kMaxColumns];
  int count = 0;
  for (int j = 0; j < k; ++j) {
    const double* row = xx + j * kMaxColumns;
    double d = row[j];
    for (int l = 0; l < j; ++l) {
      double sum = row[l];
      for (int p = 0; p < l; ++p) sum = sum - u[p] * lower[l * kMaxColumns + p];
      u[l] = sum;
      const double ljl = sum * inverse[l];
      lower[j * kMaxColumns + l] = ljl;
      d = d - sum * ljl;
    }
    if (residual != nullptr) residual[j] = d;
    // With columns (1,1) and (2,2), the second has row[j] = 8, u = 4 and L = 4 * 0.5 = 2, so d = 8
    // - 8 = 0 and it is aliased.
    aliased[j] = d <= kAliasedShare * row[j];
    inverse[j] = aliased[j] ? 0.0 : 1.0 / d;
    count += aliased[j] ? 1 : 0;
  }
  return count;
}

}  // namespace numeric
