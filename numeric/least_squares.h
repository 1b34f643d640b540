// The least-squares kernel: normal equations, Crout LU, inverse, residuals and t ratios.
#pragma once

#include <cstddef>
#include <cstdint>

#include "numeric/dimensions.h"
#include "numeric/real_type.h"

namespace numeric {

// Cross products of a design in double precision: the lower triangle of X'X
// (xx[i * kMaxColumns + j] for 0 <= j <= i, 0-based columns) and X'y. The
// leading m x m block and first m entries serve a fit on the first m columns,
// so one set of sums serves the unrestricted and the restricted model.
struct CrossProducts {
  double xx[kMaxColumns * kMaxColumns];
  double xy[kMaxColumns];

  // Zeroes the sums of k columns, and the scratch entries that the kernels'
  // add_row (kernels.h) writes past the diagonal.
  void clear(int k);
  // Adds one observation: row[0 .. k-1] = x(t, 1 .. k), yt = y(t).
  void add(const double* row, double yt, int k);
};

// Forms the cross products of observations 1 .. n (y[0 .. n-1] and the rows
// of the column-major x with leading dimension ld), adding the observations
// in ascending order, exactly as a running sum does.
void form_cross_products(const double* y, const double* x, std::ptrdiff_t ld, int n, int k,
                         CrossProducts& cp);

// Copies row t (0-based) of the first k columns of x into row[0 .. k-1].
inline void gather_row(const double* x, std::ptrdiff_t ld, int t, int k, double* row) {
  for (int j = 0; j < k; ++j) row[j] = x[j * ld + t];
}

// Working storage of one solve, reused by every fit of its owner.
struct LuWorkspace {
  double a[kMaxColumns * kMaxColumns];  // row-major m x m: the LU factors
  double scale[kMaxColumns];
  std::int32_t pivot[kMaxColumns];
  double c[kMaxColumns];
};

// The LU factors of the normal equations of the first m columns (1 <= m <= 40)
// into `work`, as solve_least_squares forms them; true when a pivot was
// exactly zero (and replaced by the tiny pivot). The lane kernels meet the
// same pivots on the same cross products, so this tells whether their fit
// was singular too.
bool factor_normal_equations(const CrossProducts& cp, int m, LuWorkspace& work);

// Solves the normal equations of the first m columns (1 <= m <= 40) by Crout's
// LU decomposition with implicit scaled partial pivoting, in double precision,
// and writes the coefficients rounded to Real into coef[0 .. m-1]. An exactly
// zero pivot is replaced by 1.0e-20 (single precision) and the solve goes on,
// so a singular design gives meaningless but defined numbers. The factors stay
// in `work` for invert_cross_products.
template <RealType Real>
void solve_least_squares(const CrossProducts& cp, int m, LuWorkspace& work, Real* coef);

// From the factors left by solve_least_squares: column h of the inverse of
// X'X into row h of the column-major 40 x 40 `cov`, and its diagonal into
// diag[0 .. m-1], rounded to Real.
template <RealType Real>
void invert_cross_products(LuWorkspace& work, int m, Real* cov, Real* diag);

// e(t) for t = 1 .. n: y(t) rounded to Real, then for j = 1 .. m in turn
// e <- Real(double(e) - x(t, j) * double(b(j))). In single precision,
// rounding after every term is what the reported residuals and every sum of
// squares rest on; in double the running value is never rounded.
template <RealType Real>
void form_residuals(const double* y, const double* x, std::ptrdiff_t ld, int n, int m,
                    const Real* b, Real* e);

// The residual of one observation as form_residuals forms it, x pointing at
// the observation's value in the first column: for the forecasts, whose
// coefficients change from one observation to the next.
template <RealType Real>
inline Real residual_at(double y, const double* x, std::ptrdiff_t ld, int m, const Real* b) {
  Real e = static_cast<Real>(y);
  for (int j = 0; j < m; ++j) {
    e = static_cast<Real>(static_cast<double>(e) - x[j * ld] * static_cast<double>(b[j]));
  }
  return e;
}

// The sum of e[0 .. n-1] squared, in Real in ascending order.
template <RealType Real>
Real sum_of_squares(const Real* e, int n);

// The result of one complete fit, all in Real.
template <RealType Real>
struct BasicOlsResult {
  Real coef[kMaxColumns];
  Real resid[kMaxObservations];
  Real tratio[kMaxColumns];
  Real ssr;
  Real cov[kMaxColumns * kMaxColumns];  // column-major, k x k block used
  Real s2;
};
using OlsResult = BasicOlsResult<float>;

template <RealType Real>
struct BasicOlsWorkspace {
  CrossProducts cp;
  LuWorkspace lu;
  Real diag[kMaxColumns];
};
using OlsWorkspace = BasicOlsWorkspace<float>;

// What a caller of OLS needs: the bootstrap's whole-sample fits want only the
// sums of squares, a printed fit everything.
enum class OlsOutputs { kResiduals, kEverything };

// The fit of y on the first k columns of x (leading dimension ld) over
// observations 1 .. n (0 <= k <= 40, k < n): coefficients, residuals, ssr and s2 = ssr / (n - k)
// always; with kEverything also the covariance s2 (X'X)^-1 and the t ratios.
// A t ratio below 1.0e-4 in magnitude (or not a number) is reported as
// 1.0e-4 with the coefficient's sign; an exactly zero coefficient has t ratio
// 0. With k = 0 the residuals are y and s2 = ssr / n. Inputs are not modified.
template <RealType Real>
void OLS(const double* y, const double* x, std::ptrdiff_t ld, int n, int k,
         BasicOlsResult<Real>& result, BasicOlsWorkspace<Real>& work,
         OlsOutputs outputs = OlsOutputs::kEverything);

// What OLS adds to a solve for a printed fit: from the factors left in
// `work.lu` by solve_least_squares on k columns, the covariance s2 (X'X)^-1
// and the t ratios.
template <RealType Real>
void complete_fit(int k, BasicOlsResult<Real>& result, BasicOlsWorkspace<Real>& work);

// The t ratios of an OLS fit from its coefficients, s2 and the diagonal of
// the inverse cross products.
template <RealType Real>
void form_t_ratios(const Real* coef, const Real* diag, Real s2, int k, Real* tratio);

}  // namespace numeric
