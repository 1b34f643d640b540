// The least-squares kernel.
#include "numeric/least_squares.h"

#include <algorithm>
#include <utility>

#include <cmath>

namespace numeric {
namespace {

constexpr int kStride = kMaxColumns;

// The pivot that replaces an exact zero: the single-precision constant 1.0e-20.
constexpr double kTinyPivot = static_cast<double>(1.0e-20f);

void copy_normal_equations(const CrossProducts& cp, int m, LuWorkspace& w) {
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j <= i; ++j) {
      w.a[i * kStride + j] = cp.xx[i * kStride + j];
      w.a[j * kStride + i] = cp.xx[i * kStride + j];
    }
  }
}

// No test for a row of zeros: its scale is infinite and its scores NaN, which
// never win a pivot, so the decomposition stays defined. The comparison keeps
// the largest so far when an element is NaN, as fmax would.
void set_row_scales(int m, LuWorkspace& w) {
  for (int i = 0; i < m; ++i) {
    double largest = 0.0;
    for (int j = 0; j < m; ++j) {
      const double magnitude = std::fabs(w.a[i * kStride + j]);
      largest = magnitude > largest ? magnitude : largest;
    }
    w.scale[i] = 1.0 / largest;
  }
}

// A(i,j) - sum over l < limit of A(i,l) A(l,j), one product at a time.
double reduce(const LuWorkspace& w, int i, int j, int limit) {
  double sum = w.a[i * kStride + j];
  for (int l = 0; l < limit; ++l) sum -= w.a[i * kStride + l] * w.a[l * kStride + j];
  return sum;
}

void swap_rows(LuWorkspace& w, int p, int q, int m) {
  for (int j = 0; j < m; ++j) {
    double t = w.a[p * kStride + j];
    w.a[p * kStride + j] = w.a[q * kStride + j];
    w.a[q * kStride + j] = t;
  }
}

// Crout's method, column by column, with implicit scaled partial pivoting.
// Returns whether a pivot was exactly zero.
bool decompose(int m, LuWorkspace& w) {
  bool zero_pivot = false;
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < j; ++i) w.a[i * kStride + j] = reduce(w, i, j, i);
    double best = 0.0;
    int pivot = j;
    for (int i = j; i < m; ++i) {
      double sum = reduce(w, i, j, j);
      w.a[i * kStride + j] = sum;
      // Greater or equal: among equal scores the last row is the pivot.
      double score = w.scale[i] * std::fabs(sum);
      if (score >= best) {
        best = score;
        pivot = i;
      }
    }
    if (pivot != j) {
      swap_rows(w, pivot, j, m);
      w.scale[pivot] = w.scale[j];
    }
    w.pivot[j] = pivot;
    if (w.a[j * kStride + j] == 0.0) {
      w.a[j * kStride + j] = kTinyPivot;
      zero_pivot = true;
    }
    if (j < m - 1) {
      double r = 1.0 / w.a[j * kStride + j];
      for (int i = j + 1; i < m; ++i) w.a[i * kStride + j] *= r;
    }
  }
  return zero_pivot;
}

// Forward and back substitution of w.c with the recorded pivots. Leading
// zeros of the permuted right-hand side are skipped in the forward sums.
void substitute(int m, LuWorkspace& w) {
  int first = -1;
  for (int i = 0; i < m; ++i) {
    int p = w.pivot[i];
    double sum = w.c[p];
    w.c[p] = w.c[i];
    if (first >= 0) {
      for (int l = first; l < i; ++l) sum -= w.a[i * kStride + l] * w.c[l];
    } else if (sum != 0.0) {
      first = i;
    }
    w.c[i] = sum;
  }
  for (int i = m - 1; i >= 0; --i) {
    double sum = w.c[i];
    for (int l = i + 1; l < m; ++l) sum -= w.a[i * kStride + l] * w.c[l];
    w.c[i] = sum / w.a[i * kStride + i];
  }
}

}  // namespace

void CrossProducts::clear(int k) {
  // Up to the next multiple of four: the kernels' add_row adds whole groups
  // of four, so that the scratch entries past the diagonal never grow.
  const auto group_end = [](int end) { return std::min((end + 3) / 4 * 4, kMaxColumns); };
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < group_end(i + 1); ++j) xx[i * kStride + j] = 0.0;
  }
  for (int i = 0; i < group_end(k); ++i) xy[i] = 0.0;
}

void CrossProducts::add(const double* row, double yt, int k) {
  for (int i = 0; i < k; ++i) {
    double* xx_row = xx + i * kStride;
    for (int j = 0; j <= i; ++j) xx_row[j] += row[i] * row[j];
    xy[i] += row[i] * yt;
  }
}

namespace {

// The most columns whose sums are kept in registers while the rows are added.
constexpr int kMostHeldColumns = 10;

// form_cross_products for k = K: every sum runs in a local of its own, as
// CrossProducts::add runs it in memory (from zero, each product added in
// ascending order), so the bits are the same; held in registers, the sums
// of consecutive rows no longer wait on the stores and loads between them.
template <int K>
void form_held_cross_products(const double* y, const double* x, std::ptrdiff_t ld, int n,
                              CrossProducts& cp) {
  constexpr int kTriangle = K * (K + 1) / 2;
  double sums[kTriangle + K] = {};  // the lower triangle row by row, then X'y
  for (int t = 0; t < n; ++t) {
    double row[K];
    gather_row(x, ld, t, K, row);
    int e = 0;
#pragma GCC unroll 64
    for (int i = 0; i < K; ++i) {
#pragma GCC unroll 16
      for (int j = 0; j <= i; ++j) sums[e++] += row[i] * row[j];
    }
#pragma GCC unroll 16
    for (int i = 0; i < K; ++i) sums[kTriangle + i] += row[i] * y[t];
  }
  cp.clear(K);
  int e = 0;
  for (int i = 0; i < K; ++i) {
    for (int j = 0; j <= i; ++j) cp.xx[i * kStride + j] = sums[e++];
  }
  for (int i = 0; i < K; ++i) cp.xy[i] = sums[kTriangle + i];
}

template <int... K>
bool form_held(const double* y, const double* x, std::ptrdiff_t ld, int n, int k, CrossProducts& cp,
               std::integer_sequence<int, K...>) {
  return ((k == K + 1 && (form_held_cross_products<K + 1>(y, x, ld, n, cp), true)) || ...);
}

}  // namespace

void form_cross_products(const double* y, const double* x, std::ptrdiff_t ld, int n, int k,
                         CrossProducts& cp) {
  if (form_held(y, x, ld, n, k, cp, std::make_integer_sequence<int, kMostHeldColumns>())) return;
  double row[kMaxColumns];
  cp.clear(k);
  for (int t = 0; t < n; ++t) {
    gather_row(x, ld, t, k, row);
    cp.add(row, y[t], k);
  }
}

bool factor_normal_equations(const CrossProducts& cp, int m, LuWorkspace& work) {
  copy_normal_equations(cp, m, work);
  set_row_scales(m, work);
  return decompose(m, work);
}

template <RealType Real>
void solve_least_squares(const CrossProducts& cp, int m, LuWorkspace& work, Real* coef) {
  factor_normal_equations(cp, m, work);
  for (int i = 0; i < m; ++i) work.c[i] = cp.xy[i];
  substitute(m, work);
  for (int i = 0; i < m; ++i) coef[i] = static_cast<Real>(work.c[i]);
}

template <RealType Real>
void invert_cross_products(LuWorkspace& work, int m, Real* cov, Real* diag) {
  for (int h = 0; h < m; ++h) {
    for (int i = 0; i < m; ++i) work.c[i] = i == h ? 1.0 : 0.0;
    substitute(m, work);
    diag[h] = static_cast<Real>(work.c[h]);
    for (int l = 0; l < m; ++l) cov[l * kStride + h] = static_cast<Real>(work.c[l]);
  }
}

template <RealType Real>
void form_residuals(const double* y, const double* x, std::ptrdiff_t ld, int n, int m,
                    const Real* b, Real* e) {
  for (int t = 0; t < n; ++t) e[t] = static_cast<Real>(y[t]);
  for (int j = 0; j < m; ++j) {
    const double* column = x + j * ld;
    double bj = static_cast<double>(b[j]);
    for (int t = 0; t < n; ++t)
      e[t] = static_cast<Real>(static_cast<double>(e[t]) - column[t] * bj);
  }
}

template <RealType Real>
Real sum_of_squares(const Real* e, int n) {
  Real sum = 0;
  for (int t = 0; t < n; ++t) sum += e[t] * e[t];
  return sum;
}

namespace {

// The floors of the t ratios, as literals of each precision.
template <RealType Real>
struct TRatioFloors;
template <>
struct TRatioFloors<float> {
  static constexpr float kSquare = 1.0e-8f;
  static constexpr float kRatio = 1.0e-4f;
};
template <>
struct TRatioFloors<double> {
  static constexpr double kSquare = 1.0e-8;
  static constexpr double kRatio = 1.0e-4;
};

}  // namespace

template <RealType Real>
void form_t_ratios(const Real* coef, const Real* diag, Real s2, int k, Real* tratio) {
  using Floors = TRatioFloors<Real>;
  for (int j = 0; j < k; ++j) {
    Real q = coef[j] * coef[j] / (s2 * diag[j]);
    Real sign = coef[j] == Real{0} ? Real{0} : coef[j] / std::fabs(coef[j]);
    // A NaN q fails the test too and is reported at the 1.0e-4 floor.
    tratio[j] = q >= Floors::kSquare ? sign * std::sqrt(q) : sign * Floors::kRatio;
  }
}

template <RealType Real>
void OLS(const double* y, const double* x, std::ptrdiff_t ld, int n, int k,
         BasicOlsResult<Real>& result, BasicOlsWorkspace<Real>& work, OlsOutputs outputs) {
  if (k > 0) {
    form_cross_products(y, x, ld, n, k, work.cp);
    solve_least_squares(work.cp, k, work.lu, result.coef);
  }
  form_residuals(y, x, ld, n, k, result.coef, result.resid);
  result.ssr = sum_of_squares(result.resid, n);
  result.s2 = result.ssr / static_cast<Real>(n - k);
  if (outputs == OlsOutputs::kEverything) complete_fit(k, result, work);
}

template <RealType Real>
void complete_fit(int k, BasicOlsResult<Real>& result, BasicOlsWorkspace<Real>& work) {
  if (k > 0) invert_cross_products(work.lu, k, result.cov, work.diag);
  form_t_ratios(result.coef, work.diag, result.s2, k, result.tratio);
  for (int j = 0; j < k; ++j) {
    for (int i = 0; i < k; ++i) result.cov[j * kStride + i] *= result.s2;
  }
}

// Each routine in both precisions.
#define QUORVANTELIS_LEAST_SQUARES(Real)                                                           \
  template void solve_least_squares(const CrossProducts&, int, LuWorkspace&, Real*);               \
  template void invert_cross_products(LuWorkspace&, int, Real*, Real*);                            \
  template void form_residuals(const double*, const double*, std::ptrdiff_t, int, int,             \
                               const Real*, Real*);                                                \
  template Real sum_of_squares(const Real*, int);                                                  \
  template void form_t_ratios(const Real*, const Real*, Real, int, Real*);                         \
  template void OLS(const double*, const double*, std::ptrdiff_t, int, int, BasicOlsResult<Real>&, \
                    BasicOlsWorkspace<Real>&, OlsOutputs);                                         \
  template void complete_fit(int, BasicOlsResult<Real>&, BasicOlsWorkspace<Real>&);
QUORVANTELIS_LEAST_SQUARES(float)
QUORVANTELIS_LEAST_SQUARES(double)
#undef QUORVANTELIS_LEAST_SQUARES

}  // namespace numeric
