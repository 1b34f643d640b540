// The least-squares kernel: normal equations, Crout LU, inverse, residuals and t ratios.
#pragma once

#include <cstddef>
#include <cstdint>

#include "numeric/dimensions.h"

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
// and writes the coefficients rounded to single into coef[0 .. m-1]. An exactly
// zero pivot is replaced by 1.0e-20 (single precision) and the solve goes on,
// so a singular design gives meaningless but defined numbers. The factors stay
// in `work` for invert_cross_products.
void solve_least_squares(const CrossProducts& cp, int m, LuWorkspace& work, float* coef);

// From the factors left by solve_least_squares: column h of the inverse of
// X'X into row h of the column-major 40 x 40 `cov` (single precision), and
// its diagonal into diag[0 .. m-1].
void invert_cross_products(LuWorkspace& work, int m, float* cov, float* diag);

// e(t) for t = 1 .. n: y(t) rounded to single, then for j = 1 .. m in turn
// e <- single(double(e) - x(t, j) * double(b(j))). Rounding after every term
// is what the reported residuals and every sum of squares rest on.
void form_residuals(const double* y, const double* x, std::ptrdiff_t ld, int n, int m,
                    const float* b, float* e);

// The residual of one observation as form_residuals forms it, x pointing at
// the observation's value in the first column: for the forecasts, whose
// coefficients change from one observation to the next.
inline float residual_at(double y, const double* x, std::ptrdiff_t ld, int m, const float* b) {
  float e = static_cast<float>(y);
  for (int j = 0; j < m; ++j) {
    e = static_cast<float>(static_cast<double>(e) - x[j * ld] * static_cast<double>(b[j]));
  }
  return e;
}

// The sum of e[0 .. n-1] squared, in single precision in ascending order.
float sum_of_squares(const float* e, int n);

// The result of one complete fit, all single precision.
struct OlsResult {
  float coef[kMaxColumns];
  float resid[kMaxObservations];
  float tratio[kMaxColumns];
  float ssr;
  float cov[kMaxColumns * kMaxColumns];  // column-major, k x k block used
  float s2;
};

struct OlsWorkspace {
  CrossProducts cp;
  LuWorkspace lu;
  float diag[kMaxColumns];
};

// What a caller of OLS needs: the bootstrap's whole-sample fits want only the
// sums of squares, a printed fit everything.
enum class OlsOutputs { kResiduals, kEverything };

// The fit of y on the first k columns of x (leading dimension ld) over
// observations 1 .. n (0 <= k <= 40, k < n): coefficients, residuals, ssr and s2 = ssr / (n - k)
// always; with kEverything also the covariance s2 (X'X)^-1 and the t ratios.
// A t ratio below 1.0e-4 in magnitude (or not a number) is reported as
// 1.0e-4 with the coefficient's sign; an exactly zero coefficient has t ratio
// 0. With k = 0 the residuals are y and s2 = ssr / n. Inputs are not modified.
void OLS(const double* y, const double* x, std::ptrdiff_t ld, int n, int k, OlsResult& result,
         OlsWorkspace& work, OlsOutputs outputs = OlsOutputs::kEverything);

// What OLS adds to a solve for a printed fit: from the factors left in
// `work.lu` by solve_least_squares on k columns, the covariance s2 (X'X)^-1
// and the t ratios.
void complete_fit(int k, OlsResult& result, OlsWorkspace& work);

// The t ratios of an OLS fit from its coefficients, s2 and the diagonal of
// the inverse cross products.
void form_t_ratios(const float* coef, const float* diag, float s2, int k, float* tratio);

}  // namespace numeric
