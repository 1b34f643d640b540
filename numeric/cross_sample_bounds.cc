// Enclosures of the cross-sample sums of squares and of F(tau).
#include "numeric/cross_sample_bounds.h"

#include <cmath>

namespace numeric {
namespace {

constexpr double kSingleUnit = 0x1p-24;
// What bounds a computed sum's error by the whole sample's magnitudes (5).
constexpr double kSumSlack = 0x1p-38;
// What covers the double arithmetic of the bounds themselves.
constexpr double kOwnSlack = 0x1p-40;

constexpr double kLargestNorm = 0x1p60;
constexpr double kLargestSum = 0x1p120;
constexpr double kSmallestDenominator = 0x1p-60;
constexpr double kLargestF = 0x1p100;

double upper_root(double square) { return std::sqrt(square) * (1.0 + kOwnSlack); }

Interval widened(double lo, double hi, double absolute) {
  return {lo - std::fabs(lo) * kOwnSlack - absolute, hi + std::fabs(hi) * kOwnSlack + absolute};
}

// y'y - 2 b'X'y + b'X'X b from the lower triangle of X'X.
double quadratic_form(const PartSums& p, const double* b, int m) {
  double cross = 0.0;
  double quadratic = 0.0;
  for (int i = 0; i < m; ++i) {
    const double* row = p.xx + i * p.row_stride * p.lane_stride;
    double below = 0.0;
    for (int j = 0; j < i; ++j) below += row[j * p.lane_stride] * b[j];
    quadratic += b[i] * (2.0 * below + row[i * p.lane_stride] * b[i]);
    cross += b[i] * p.xy[i * p.lane_stride];
  }
  return p.yy - 2.0 * cross + quadratic;
}

double weighted_norm(const ColumnNorms& norms, const double* b, int m) {
  double sum = norms.y;
  for (int j = 0; j < m; ++j) sum += std::fabs(b[j]) * norms.x[j];
  return sum * (1.0 + kOwnSlack);
}

double kappa(int m) { return (m + 1) * kSingleUnit * (1.0 + 0x1p-16); }

}  // namespace

ColumnNorms whole_sample_norms(const PartSums& full, int k) {
  ColumnNorms norms;
  norms.y = upper_root(full.yy * (1.0 + kSumSlack));
  for (int j = 0; j < k; ++j) norms.x[j] = upper_root(full.square(j) * (1.0 + kSumSlack));
  return norms;
}

ColumnNorms part_norms(const PartSums& part, const PartSums& full, int k) {
  auto bound = [](double computed, double whole) {
    return upper_root(std::fmax(computed, 0.0) + kSumSlack * whole);
  };
  ColumnNorms norms;
  norms.y = bound(part.yy, full.yy);
  for (int j = 0; j < k; ++j) norms.x[j] = bound(part.square(j), full.square(j));
  return norms;
}

PartTerms part_terms(const PartSums& part, const ColumnNorms& norms, const ColumnNorms& full,
                     const double* b, int m, int rows) {
  return {quadratic_form(part, b, m), weighted_norm(norms, b, m), weighted_norm(full, b, m), rows};
}

Interval cross_sum_bounds(const PartTerms& first, const PartTerms& second, int m, int n) {
  const double full_norm = first.full_norm + second.full_norm;
  if (!(full_norm < kLargestNorm)) return kUnbounded;
  const double form = first.form + second.form;
  const double form_error =
      kSumSlack * (first.full_norm * first.full_norm + second.full_norm * second.full_norm);
  const double root_hi = std::sqrt(form + form_error);
  const double root_lo = std::sqrt(std::fmax(form - form_error, 0.0));
  const double underflow = (m + 1) * 0x1p-148;
  const double eps =
      (kappa(m) * (first.norm + second.norm) +
       underflow * (std::sqrt(static_cast<double>(first.rows)) + std::sqrt(static_cast<double>(second.rows)))) *
      (1.0 + kOwnSlack);
  const double g_hi = (root_hi + eps) * (root_hi + eps);
  const double g_lo = root_lo > eps ? (root_lo - eps) * (root_lo - eps) : 0.0;
  const double squares_tiny = n * 0x1p-150;
  const double squares_hi = (1.0 + kSingleUnit) * g_hi + squares_tiny;
  const double squares_lo = (1.0 - kSingleUnit) * g_lo - squares_tiny;
  const double additions = kSingleUnit * n * (1.0 + 0x1p-11) * squares_hi;
  const double hi = squares_hi + additions;
  if (!(hi < kLargestSum)) return kUnbounded;
  const double lo = std::fmax(squares_lo - additions, 0.0);
  return {lo - kOwnSlack * hi - 0x1p-140, hi * (1.0 + kOwnSlack) + 0x1p-140};
}

Interval f_statistic_bounds(Interval ssr, Interval ssu, int df_den, int df_num) {
  if (!ssr.bounded() || !ssu.bounded() || !(ssu.lo >= kSmallestDenominator)) return kUnbounded;
  // The differences of the ends, rounded outwards.
  const double d_lo = (ssr.lo - ssu.hi) - 0x1p-52 * (ssr.lo + ssu.hi);
  const double d_hi = (ssr.hi - ssu.lo) + 0x1p-52 * (ssr.hi + ssu.lo);
  const double scale = static_cast<double>(df_den) / static_cast<double>(df_num);
  const double q_lo = scale * d_lo / (d_lo >= 0.0 ? ssu.hi : ssu.lo);
  const double q_hi = scale * d_hi / (d_hi >= 0.0 ? ssu.lo : ssu.hi);
  const double shrink = 1.0 - 5.0 * kSingleUnit;
  const double grow = 1.0 + 5.0 * kSingleUnit;
  const Interval f = widened(q_lo * (q_lo >= 0.0 ? shrink : grow), q_hi * (q_hi >= 0.0 ? grow : shrink),
                             0x1p-70);
  if (!(std::fabs(f.lo) < kLargestF && std::fabs(f.hi) < kLargestF)) return kUnbounded;
  return f;
}

}  // namespace numeric
