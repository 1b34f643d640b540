// The least-squares kernel against fits whose answers are known exactly.
#include "numeric/least_squares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/csv_rows.h"

namespace numeric {
namespace {

// A design in the program's layout: y from observation 1, x column-major
// with a leading dimension of its own, larger than any sample below.
struct Design {
  static constexpr std::ptrdiff_t kLd = 57;
  std::vector<double> y = std::vector<double>(kMaxObservations, 0.0);
  std::vector<double> x = std::vector<double>(kLd * kMaxColumns, 0.0);
  double& at(int t, int j) { return x[(j - 1) * kLd + (t - 1)]; }
};

struct Fit {
  std::unique_ptr<OlsResult> result = std::make_unique<OlsResult>();
  std::unique_ptr<OlsWorkspace> work = std::make_unique<OlsWorkspace>();
  void run(const Design& d, int n, int k, OlsOutputs outputs = OlsOutputs::kEverything) {
    OLS(d.y.data(), d.x.data(), Design::kLd, n, k, *result, *work, outputs);
  }
};

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(OlsTest, RecoversARepresentableSolutionExactly) {
  Design d;
  const int n = 12;
  const double b[] = {1.5, -0.25, 3.0};
  for (int t = 1; t <= n; ++t) {
    d.at(t, 1) = 1.0;
    d.at(t, 2) = t;
    d.at(t, 3) = (t * t) % 7 - 3.0;
    d.y[t - 1] = b[0] + b[1] * t + b[2] * d.at(t, 3);
  }
  Fit fit;
  fit.run(d, n, 3);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(fit.result->coef[j], static_cast<float>(b[j]));
  for (int t = 0; t < n; ++t) EXPECT_EQ(fit.result->resid[t], 0.0f);
  EXPECT_EQ(fit.result->ssr, 0.0f);
}

TEST(OlsTest, AgreesWithAnIndependentSolveOfAGeneralDesign) {
  // Two regressors and a constant; the exact least-squares solution is
  // obtained here by Cramer's rule in long double.
  Design d;
  const int n = 30;
  for (int t = 1; t <= n; ++t) {
    d.at(t, 1) = 1.0;
    d.at(t, 2) = std::sin(0.7 * t);
    d.at(t, 3) = std::cos(1.3 * t) + 0.1 * t;
    d.y[t - 1] = 0.3 + 1.7 * d.at(t, 2) - 0.9 * d.at(t, 3) + 0.05 * std::sin(5.1 * t);
  }
  long double a[3][3] = {}, c[3] = {};
  for (int t = 1; t <= n; ++t) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) a[i][j] += static_cast<long double>(d.at(t, i + 1)) * d.at(t, j + 1);
      c[i] += static_cast<long double>(d.at(t, i + 1)) * d.y[t - 1];
    }
  }
  auto det = [](long double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  Fit fit;
  fit.run(d, n, 3);
  for (int col = 0; col < 3; ++col) {
    long double m[3][3];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] = j == col ? c[i] : a[i][j];
    }
    float expected = static_cast<float>(det(m) / det(a));
    EXPECT_NEAR(fit.result->coef[col], expected, std::fabs(expected) * 1.2e-7f) << "column " << col;
  }
}

TEST(OlsTest, ConstantOnlyRegressionLeavesYMinusTheSingleMean) {
  Design d;
  const int n = 7;
  const double values[] = {0.1, 0.7, 1.3, -2.2, 0.333, 5.5, 1e-3};
  double sum = 0.0;
  for (int t = 1; t <= n; ++t) {
    d.at(t, 1) = 1.0;
    d.y[t - 1] = values[t - 1];
    sum += values[t - 1];
  }
  Fit fit;
  fit.run(d, n, 1);
  float mean = static_cast<float>(sum / n);
  EXPECT_EQ(bits(fit.result->coef[0]), bits(mean));
  float ssr = 0.0f;
  for (int t = 0; t < n; ++t) {
    float e = static_cast<float>(static_cast<double>(static_cast<float>(values[t])) -
                                 1.0 * static_cast<double>(mean));
    EXPECT_EQ(bits(fit.result->resid[t]), bits(e)) << "t = " << t + 1;
    ssr += e * e;
  }
  EXPECT_EQ(bits(fit.result->ssr), bits(ssr));
  EXPECT_EQ(bits(fit.result->s2), bits(ssr / 6.0f));
}

TEST(OlsTest, NoRegressorsLeavesYAsResiduals) {
  Design d;
  const int n = 3;
  d.y = {0.1, -2.0, 3.0};
  d.y.resize(kMaxObservations);
  Fit fit;
  fit.run(d, n, 0);
  float ssr = 0.0f;
  for (int t = 0; t < n; ++t) {
    EXPECT_EQ(fit.result->resid[t], static_cast<float>(d.y[t]));
    ssr += fit.result->resid[t] * fit.result->resid[t];
  }
  EXPECT_EQ(fit.result->ssr, ssr);
  EXPECT_EQ(fit.result->s2, ssr / 3.0f);
}

TEST(OlsTest, EqualPivotScoresChooseTheLaterRow) {
  // X'X = [[4, 2], [2, 2]]: both rows of the first column score 1.
  Design d;
  d.at(1, 1) = 2.0;
  d.at(1, 2) = 1.0;
  d.at(2, 2) = 1.0;
  d.y[0] = 5.0;
  d.y[1] = 1.0;
  Fit fit;
  fit.run(d, 3, 2);
  EXPECT_EQ(fit.work->lu.pivot[0], 1);
  EXPECT_EQ(fit.result->coef[0], 2.0f);
  EXPECT_EQ(fit.result->coef[1], 1.0f);
}

TEST(OlsTest, SingularDesignsCompleteWithDefinedNumbers) {
  // Two identical constant columns: the second pivot is exactly zero and is
  // replaced by the tiny pivot, which leaves the duplicate's coefficient 0.
  Design d;
  const int n = 4;
  for (int t = 1; t <= n; ++t) {
    d.at(t, 1) = 1.0;
    d.at(t, 2) = 1.0;
    d.y[t - 1] = t;
  }
  Fit fit;
  fit.run(d, n, 2);
  EXPECT_EQ(fit.result->coef[0], 2.5f);
  EXPECT_EQ(fit.result->coef[1], 0.0f);
  EXPECT_EQ(fit.result->tratio[1], 0.0f);
  EXPECT_FALSE(std::isnan(fit.result->ssr));

  // An identically zero column: the others are fitted as if it were absent.
  for (int t = 1; t <= n; ++t) d.at(t, 2) = 0.0;
  fit.run(d, n, 2);
  EXPECT_EQ(fit.result->coef[0], 2.5f);
  EXPECT_EQ(fit.result->coef[1], 0.0f);
}

// Whether the factorisation meets an exactly zero pivot, on a constant, a
// column c and a column that is 0 or equal to the constant, and on the
// leading columns alone; its factors are those the solve goes on with.
TEST(OlsTest, FactorisationTellsAnExactlyZeroPivot) {
  struct Case {
    const char* name;
    double third;  // the third column, or < 0 for an ordinary one
    int m;
    bool zero_pivot;
  };
  const Case cases[] = {
      {"ordinary", -1.0, 3, false},
      {"a zero column", 0.0, 3, true},
      {"the constant twice", 1.0, 3, true},
      {"without the duplicate", 1.0, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Design d;
    const int n = 9;
    for (int t = 1; t <= n; ++t) {
      d.at(t, 1) = 1.0;
      d.at(t, 2) = (t * 5) % 7 - 3.0;
      d.at(t, 3) = c.third >= 0.0 ? c.third : (t * t) % 5 - 1.5;
      d.y[t - 1] = 0.5 * t;
    }
    CrossProducts cp;
    form_cross_products(d.y.data(), d.x.data(), Design::kLd, n, c.m, cp);
    auto factored = std::make_unique<LuWorkspace>();
    EXPECT_EQ(factor_normal_equations(cp, c.m, *factored), c.zero_pivot);
    auto solved = std::make_unique<LuWorkspace>();
    float coef[kMaxColumns];
    solve_least_squares(cp, c.m, *solved, coef);
    for (int i = 0; i < c.m; ++i) {
      EXPECT_EQ(factored->pivot[i], solved->pivot[i]);
      for (int j = 0; j < c.m; ++j) {
        EXPECT_EQ(factored->a[i * kMaxColumns + j], solved->a[i * kMaxColumns + j]);
      }
    }
  }
}

// The cross products of every column count, those summed in registers and
// those summed in place, bit for bit the running sums that CrossProducts::add
// forms row by row; the entries neither touches keep what they held.
TEST(OlsTest, CrossProductsAreTheRunningSumsForEveryColumnCount) {
  Design d;
  const int n = 37;
  std::uint64_t state = 88172645463325252u;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<double>(state >> 11) * 0x1.0p-50 - 4.0;
  };
  for (int t = 1; t <= n; ++t) {
    d.y[t - 1] = next();
    for (int j = 1; j <= kMaxColumns; ++j) d.at(t, j) = next();
  }
  for (int k = 1; k <= kMaxColumns; ++k) {
    SCOPED_TRACE(k);
    auto expected = std::make_unique<CrossProducts>();
    auto formed = std::make_unique<CrossProducts>();
    for (CrossProducts* cp : {expected.get(), formed.get()}) {
      std::fill(std::begin(cp->xx), std::end(cp->xx), -7.5);
      std::fill(std::begin(cp->xy), std::end(cp->xy), -7.5);
    }
    expected->clear(k);
    double row[kMaxColumns];
    for (int t = 0; t < n; ++t) {
      gather_row(d.x.data(), Design::kLd, t, k, row);
      expected->add(row, d.y[static_cast<std::size_t>(t)], k);
    }
    form_cross_products(d.y.data(), d.x.data(), Design::kLd, n, k, *formed);
    EXPECT_EQ(std::memcmp(expected->xx, formed->xx, sizeof expected->xx), 0);
    EXPECT_EQ(std::memcmp(expected->xy, formed->xy, sizeof expected->xy), 0);
  }
}

TEST(OlsTest, RepeatedCallsAreBitIdenticalAndLeaveInputsAlone) {
  Design d;
  const int n = 50;
  for (int t = 1; t <= n; ++t) {
    d.at(t, 1) = 1.0;
    d.at(t, 2) = std::log(1.0 + t);
    d.at(t, 3) = std::sin(t * 0.37);
    d.y[t - 1] = std::cos(t * 0.11) + 0.2 * d.at(t, 2);
  }
  Design copy = d;
  Fit first, second;
  first.run(d, n, 3);
  second.run(d, n, 3);
  EXPECT_EQ(d.y, copy.y);
  EXPECT_EQ(d.x, copy.x);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(bits(first.result->coef[j]), bits(second.result->coef[j]));
    EXPECT_EQ(bits(first.result->tratio[j]), bits(second.result->tratio[j]));
  }
  for (int t = 0; t < n; ++t) EXPECT_EQ(bits(first.result->resid[t]), bits(second.result->resid[t]));
  EXPECT_EQ(bits(first.result->ssr), bits(second.result->ssr));
}

TEST(OlsTest, CovarianceIsS2TimesTheInverse) {
  // X'X = diag(4, 16): the inverse is diag(0.25, 0.0625).
  Design d;
  const double x2[] = {2.0, -2.0, 2.0, -2.0};
  for (int t = 1; t <= 4; ++t) {
    d.at(t, 1) = 1.0;
    d.at(t, 2) = x2[t - 1];
    d.y[t - 1] = t;
  }
  Fit fit;
  fit.run(d, 4, 2);
  float s2 = fit.result->s2;
  EXPECT_EQ(fit.result->cov[0], 0.25f * s2);
  EXPECT_EQ(fit.result->cov[kMaxColumns + 1], 0.0625f * s2);
  EXPECT_EQ(fit.result->cov[1], 0.0f);
  EXPECT_EQ(bits(fit.result->tratio[0]),
            bits(std::sqrt(fit.result->coef[0] * fit.result->coef[0] / (s2 * 0.25f))));
}

TEST(OlsTest, RowsAfterTViewedInPlaceFitAsACopyOfThem) {
  // y + t and x + t with the same leading dimension view observations
  // t + 1 .. n, as the second part of a split is handed to a fit.
  Design d;
  const int n = 40;
  const int t0 = 13;
  for (int t = 1; t <= n; ++t) {
    d.at(t, 1) = 1.0;
    d.at(t, 2) = std::sin(0.9 * t) * 3.0;
    d.at(t, 3) = 0.01 * t * t;
    d.y[t - 1] = std::cos(0.4 * t) + 0.5 * d.at(t, 2);
  }
  Design copy;
  for (int t = t0 + 1; t <= n; ++t) {
    copy.y[t - t0 - 1] = d.y[t - 1];
    for (int j = 1; j <= 3; ++j) copy.at(t - t0, j) = d.at(t, j);
  }
  Fit viewed, copied;
  OLS(d.y.data() + t0, d.x.data() + t0, Design::kLd, n - t0, 3, *viewed.result, *viewed.work);
  copied.run(copy, n - t0, 3);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(bits(viewed.result->coef[j]), bits(copied.result->coef[j])) << "column " << j + 1;
    EXPECT_EQ(bits(viewed.result->tratio[j]), bits(copied.result->tratio[j])) << "column " << j + 1;
  }
  for (int t = 0; t < n - t0; ++t) {
    EXPECT_EQ(bits(viewed.result->resid[t]), bits(copied.result->resid[t])) << "t = " << t + 1;
  }
  EXPECT_EQ(bits(viewed.result->ssr), bits(copied.result->ssr));

  // The cross products and a gathered row read the same view.
  CrossProducts cp;
  form_cross_products(d.y.data() + t0, d.x.data() + t0, Design::kLd, n - t0, 3, cp);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j <= i; ++j) {
      EXPECT_EQ(cp.xx[i * kMaxColumns + j], copied.work->cp.xx[i * kMaxColumns + j]) << i << j;
    }
    EXPECT_EQ(cp.xy[i], copied.work->cp.xy[i]) << i;
  }
  double row[3];
  gather_row(d.x.data(), Design::kLd, t0, 3, row);
  EXPECT_EQ(row[0], 1.0);
  EXPECT_EQ(row[1], d.at(t0 + 1, 2));
  EXPECT_EQ(row[2], d.at(t0 + 1, 3));
}

TEST(OlsTest, ResidualsOnlyFitCompletedLaterEqualsTheFullFit) {
  Design d;
  const int n = 25;
  for (int t = 1; t <= n; ++t) {
    d.at(t, 1) = 1.0;
    d.at(t, 2) = std::log(2.0 + t);
    d.y[t - 1] = std::sin(0.3 * t) + 0.7 * d.at(t, 2);
  }
  for (int k : {0, 1, 2}) {
    SCOPED_TRACE(testing::Message() << "k = " << k);
    Fit full, later;
    full.run(d, n, k);
    later.run(d, n, k, OlsOutputs::kResiduals);
    EXPECT_EQ(bits(later.result->ssr), bits(full.result->ssr));
    EXPECT_EQ(bits(later.result->s2), bits(full.result->s2));
    complete_fit(k, *later.result, *later.work);
    for (int j = 0; j < k; ++j) {
      EXPECT_EQ(bits(later.result->coef[j]), bits(full.result->coef[j]));
      EXPECT_EQ(bits(later.result->tratio[j]), bits(full.result->tratio[j]));
      for (int i = 0; i < k; ++i) {
        EXPECT_EQ(bits(later.result->cov[j * kMaxColumns + i]),
                  bits(full.result->cov[j * kMaxColumns + i]));
      }
    }
  }
}

TEST(TRatioTest, SmallRatiosAreFlooredWithTheCoefficientsSign) {
  struct Case {
    float coef, diag, s2, expected;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {2.0f, 1.0f, 1.0f, 2.0f},           // ordinary: coef / sqrt(s2 v)
      {-3.0f, 4.0f, 1.0f, -1.5f},         // the sign is the coefficient's
      {4.0e-5f, 1.0f, 1.0f, 1.0e-4f},     // 4.0e-5 is reported as 1.0e-4
      {-4.0e-5f, 1.0f, 1.0f, -1.0e-4f},
      {1.0f, nan, 1.0f, 1.0e-4f},         // a NaN ratio takes the floor too
      {0.0f, 1.0f, 1.0f, 0.0f},           // a zero coefficient has ratio 0
  };
  for (const Case& c : cases) {
    float t = 0.0f;
    form_t_ratios(&c.coef, &c.diag, c.s2, 1, &t);
    EXPECT_EQ(bits(t), bits(c.expected)) << "coef " << c.coef;
  }
}

// In double precision the fit is R's: lm() on the shipped example's two
// models (y on its two lags, the constant and two lags of the cause; the
// restricted one without the cause). The normal equations of these nearly
// collinear lags lose some digits that R's QR keeps: the estimates, standard
// errors, t ratios and s-squared agree within a relative 1e-9 (here at most
// 4.5e-10), where single precision gives 1e-6.
TEST(OlsDoubleTest, EqualsRsLinearModels) {
  const auto data = support::csv_rows(std::string(QUORVANTELIS_SOURCE_DIR) +
                                      "/examples/quorvantelis_data.csv");
  const int n = static_cast<int>(data.size());
  std::vector<double> y(static_cast<std::size_t>(n));
  std::vector<double> x(static_cast<std::size_t>(n) * 5);
  for (int t = 0; t < n; ++t) {
    y[t] = std::stod(data[t][0]);
    for (int j = 0; j < 5; ++j) x[j * n + t] = std::stod(data[t][j + 1]);
  }
  auto fit = std::make_unique<BasicOlsResult<double>>();
  auto work = std::make_unique<BasicOlsWorkspace<double>>();
  const auto relative = [](double ours, double r) { return std::fabs(ours - r) / std::fabs(r); };
  int term = 0;
  std::string model;
  int rows = 0;
  for (const auto& row :
       support::csv_rows(std::string(QUORVANTELIS_SOURCE_DIR) + "/tests/api/chickegg_lm.csv")) {
    SCOPED_TRACE(row[0] + " " + row[1]);
    if (row[0] != model) {
      model = row[0];
      term = 0;
      OLS(y.data(), x.data(), n, n, model == "unrestricted" ? 5 : 3, *fit, *work);
    }
    const double se = std::sqrt(fit->cov[term * kMaxColumns + term]);
    EXPECT_LT(relative(fit->coef[term], std::stod(row[2])), 1e-9) << fit->coef[term];
    EXPECT_LT(relative(se, std::stod(row[3])), 1e-9) << se;
    EXPECT_LT(relative(fit->tratio[term], std::stod(row[4])), 1e-9) << fit->tratio[term];
    EXPECT_LT(relative(fit->s2, std::stod(row[6])), 1e-9) << fit->s2;
    ++term;
    ++rows;
  }
  EXPECT_EQ(rows, 8);
}

}  // namespace
}  // namespace numeric
