// Which columns of a least-squares fit are aliased: the rule by which R's lm() drops them.
#pragma once

#include "numeric/dimensions.h"

namespace numeric {

// The contract. The columns of a fit are taken in their order, as a QR
// decomposition without pivoting takes them. Column j is aliased when its
// residual sum of squares, after least squares on the columns before it that
// are not aliased, is at most kAliasedShare of its own uncentred sum of
// squares x_j'x_j: its residual norm is at most 1e-7 of its norm, R's
// tolerance for lm(). A column of zeros is aliased. Whether a column is
// aliased never depends on the columns after it, so the restricted model's
// columns, which come first, are aliased exactly where they are in the
// unrestricted fit.
//
// It is computed in double precision from the cross products alone, by the
// square-root-free Cholesky decomposition X'X = L D L' in column order:
//   u(j,l) = A(j,l) - sum_{p<l} u(j,p) L(l,p)   for l < j,
//   L(j,l) = u(j,l) r(l),
//   d(j)   = A(j,j) - sum_{p<j} u(j,p) L(j,p),
// where d(j) is column j's residual sum of squares, and r(l) = 1 / d(l) for a
// column that is not aliased and 0 for one that is, which takes an aliased
// column out of every later projection (u r is exactly 0 for a finite u).
// A NaN d(j) (data that are not finite) does not make a column aliased. The lane kernel (kernels.h)
// does the same operations in the same order, so both mark the same columns.
//
// Nothing here touches a fit: the fits of a design without aliased columns
// are exactly what they were without this rule.
inline constexpr double kAliasedShare = 1e-14;

// Marks aliased[j] for the columns 0 .. k-1 of the lower triangle xx (row
// stride kMaxColumns) of X'X; returns how many are aliased. With `residual`
// given, d(j) goes to residual[j].
int mark_aliased_columns(const double* xx, int k, bool* aliased, double* residual = nullptr);

}  // namespace numeric
