// REGPRINT on samples worked out by hand: the printed models, the sums and the saved fit.
#include "engine/regression_printout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_test_support.h"
#include "numeric/incomplete_beta.h"
#include "numeric/least_squares.h"

namespace engine {
namespace {

using test_support::Design;
using test_support::report_lines;

// y = 1.5 + 0.25 t + e(t) with e = (0.5, -0.5, 0, 0, -0.5, 0.5), which is
// orthogonal to the constant and to t, so the unrestricted fit is exactly
// (1.5, 0.25) with ssr = 1 and s2 = 1/4. The restricted fit is the mean
// 14.25 / 6 = 2.375 with ssr = 2.09375 and s2 = 0.41875.
constexpr double kY[] = {2.25, 1.5, 2.25, 2.5, 2.25, 3.5};

// With `constant` the columns are a constant and x = t (the causing
// variable); without it x = t alone.
std::unique_ptr<Design> hand_sample(bool constant) {
  auto d = std::make_unique<Design>(6, constant ? 2 : 1, 0, 1);
  for (int t = 1; t <= 6; ++t) {
    d->y(t) = kY[t - 1];
    if (constant) d->x(t, 1) = 1.0;
    d->x(t, constant ? 2 : 1) = t;
  }
  d->names = constant ? std::vector<std::string>{"y       ", "const   ", "x       "}
                      : std::vector<std::string>{"y       ", "x       "};
  return d;
}

struct Printout {
  std::unique_ptr<RegressionPrintoutWorkspace> work =
      std::make_unique<RegressionPrintoutWorkspace>();
  std::unique_ptr<RestrictedFit> saved = std::make_unique<RestrictedFit>();
};

TEST(RegressionPrintoutTest, PrintsBothModelsAsWorkedOutByHand) {
  // Unrestricted: X'X = [[6, 21], [21, 91]] with determinant 105, so the
  // t ratios are 1.5 / sqrt(0.25 * 91/105) = 3.2225 and
  // 0.25 / sqrt(0.25 * 6/105) = 2.0917; with 4 degrees of freedom,
  // P(|T| > t) = 1 - (3/4) u (1 - w/12) with u = t / sqrt(1 + t^2/4) and
  // w = t^2 / (1 + t^2/4) gives 0.0322 and 0.1046. Against the tables:
  // 3.2225 lies between the two-tailed 5 % and 2 % points 2.776 and 3.747,
  // 2.0917 just below the 10 % point 2.132.
  // V = 2.09375 / 5 = 0.41875 and adjusted R^2 = 1 - 0.25 / 0.41875 = 0.4030.
  // Restricted: t = 2.375 / sqrt(0.41875 / 6) = 8.990, whose level with 5
  // degrees of freedom is 0.00028; adjusted R^2 = 1 - 0.41875 / 0.41875 = 0.
  // In single precision 0.41875 is stored as 0.418749988..., whose eight
  // digits are 0.41874999.
  auto d = hand_sample(true);
  Printout p;
  SampleOutput output;
  ModelSums sums = REGPRINT(d->view(), &output, 0, p.saved.get(), *p.work);
  const std::vector<std::string> expected = {
      "",
      "Unrestricted Model",
      "",
      "y          coef      t ratio   sig. level",
      "const     1.5000       3.223      0.032",
      "x         0.2500       2.092      0.105",
      "",
      "s-squared      =       0.25000000E+00",
      "adj. R-squared =               0.4030",
      "",
      "Restricted Model  (numcause variates omitted)",
      "",
      "y          coef      t ratio   sig. level",
      "const     2.3750       8.990      0.000",
      "",
      "s-squared      =       0.41874999E+00",
      "adj. R-squared =               0.0000",
  };
  EXPECT_EQ(report_lines(output.text()), expected);
  // Every significance level converged: nothing to pause for.
  EXPECT_EQ(output.pauses(), 0u);
  EXPECT_EQ(sums.ssr_u, 1.0f);
  EXPECT_EQ(sums.ssr_r, 2.09375f);
}

TEST(RegressionPrintoutTest, DoublePrecisionPrintsItsOwnValuesInTheSameLayouts) {
  // The same sample in double: the layouts are those of single precision,
  // and where a value's digits differ from the single one's, the double ones
  // show, 0.41875 as 0.41875000 and 35.9375 / 6 = 5.98958333... as
  // 0.59895833E+01. Without the constant, y on t gives b = 54.25 / 91 and
  // ssr = 35.9375 - 54.25^2 / 91 = 3.5961538..., s2 = ssr / 5 = 0.71923077.
  struct Case {
    bool constant;
    std::vector<std::string> s_squared;  // the two s-squared lines, unrestricted first
  };
  const Case cases[] = {
      {true,
       {"s-squared      =       0.25000000E+00", "s-squared      =       0.41875000E+00"}},
      {false,
       {"s-squared      =       0.71923077E+00", "s-squared      =       0.59895833E+01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "constant " << c.constant);
    auto d = hand_sample(c.constant);
    Printout single;
    SampleOutput single_output;
    REGPRINT(d->view(), &single_output, 0, single.saved.get(), *single.work);
    auto work = std::make_unique<RegressionPrintoutWorkspaceOf<double>>();
    auto saved = std::make_unique<RestrictedFitOf<double>>();
    SampleOutput output;
    const ModelSumsOf<double> sums = REGPRINT(d->view(), &output, 0, saved.get(), *work);

    // Line for line the single printout but for the s-squared lines.
    const std::vector<std::string> single_lines = report_lines(single_output.text());
    const std::vector<std::string> lines = report_lines(output.text());
    ASSERT_EQ(lines.size(), single_lines.size());
    std::vector<std::string> s_squared;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind("s-squared", 0) == 0) {
        s_squared.push_back(lines[i]);
      } else {
        EXPECT_EQ(lines[i], single_lines[i]) << "line " << i;
      }
    }
    EXPECT_EQ(s_squared, c.s_squared);

    // The numbers are those of the double fits, and the restricted fit is kept in double.
    auto fit = std::make_unique<numeric::BasicOlsResult<double>>();
    auto ols = std::make_unique<numeric::BasicOlsWorkspace<double>>();
    const RegressionDesign v = d->view();
    numeric::OLS(v.y, v.x, v.ld, v.n, v.numreg, *fit, *ols);
    EXPECT_EQ(sums.ssr_u, fit->ssr);
    const FittedModel& u = output.models().unrestricted;
    ASSERT_EQ(u.terms.size(), static_cast<std::size_t>(v.numreg));
    EXPECT_EQ(u.s2, fit->s2);
    double mean = 0.0;
    for (int t = 0; t < v.n; ++t) mean += v.y[t];
    mean /= v.n;
    double variance = 0.0;
    for (int t = 0; t < v.n; ++t) variance += (v.y[t] - mean) * (v.y[t] - mean);
    variance /= v.n - 1;
    EXPECT_EQ(u.adjusted_r2, 1.0 - ((fit->ssr / (v.n - v.numreg)) / variance));
    for (int j = 0; j < v.numreg; ++j) {
      const ModelTerm& term = u.terms[static_cast<std::size_t>(j)];
      EXPECT_EQ(term.coef, fit->coef[j]);
      EXPECT_EQ(term.tratio, fit->tratio[j]);
      EXPECT_EQ(term.se, std::sqrt(fit->s2 * ols->diag[j]));
      EXPECT_EQ(term.sig, numeric::TPROB(fit->tratio[j], v.n - v.numreg).value);
    }
    numeric::OLS(v.y, v.x, v.ld, v.n, v.restricted_columns(), *fit, *ols);
    EXPECT_EQ(sums.ssr_r, fit->ssr);
    for (int t = 0; t < v.n; ++t) EXPECT_EQ(saved->resid[t], fit->resid[t]) << "t = " << t + 1;
    for (int j = 0; j < v.restricted_columns(); ++j) EXPECT_EQ(saved->coef[j], fit->coef[j]);
  }
}

TEST(RegressionPrintoutTest, RestrictedModelWithoutRegressorsPrintsNoCoefficientRows) {
  // The restricted model is y on nothing: ssr = sum of y^2 = 35.9375 with
  // n = 6 degrees of freedom, s2 = 5.9895833 and adjusted R^2 =
  // 1 - 5.9895833 / 0.41875 = -13.3035.
  auto d = hand_sample(false);
  Printout p;
  SampleOutput output;
  ModelSums sums = REGPRINT(d->view(), &output, 0, p.saved.get(), *p.work);
  EXPECT_EQ(sums.ssr_r, 35.9375f);
  const std::vector<std::string> restricted_block = {
      "",
      "Restricted Model  (numcause variates omitted)",
      "",
      "y          coef      t ratio   sig. level",
      "",
      "s-squared      =       0.59895835E+01",
      "adj. R-squared =             -13.3035",
  };
  std::vector<std::string> lines = report_lines(output.text());
  ASSERT_GE(lines.size(), restricted_block.size());
  EXPECT_EQ(std::vector<std::string>(
                lines.end() - static_cast<std::ptrdiff_t>(restricted_block.size()), lines.end()),
            restricted_block);
}

TEST(RegressionPrintoutTest, SumsAndSavedFitDoNotDependOnPrinting) {
  // The residuals of the mean 2.375.
  const float restricted_resid[] = {-0.125f, -0.875f, -0.125f, 0.125f, -0.125f, 1.125f};
  auto d = hand_sample(true);
  struct Case {
    bool print;
    int replication;
  };
  for (const Case c : {Case{true, 0}, Case{false, 0}, Case{true, 2}, Case{false, 7}}) {
    SCOPED_TRACE(testing::Message() << "print " << c.print << ", replication " << c.replication);
    Printout p;
    std::fill(std::begin(p.saved->coef), std::end(p.saved->coef), -9.0f);
    std::fill(std::begin(p.saved->resid), std::end(p.saved->resid), -9.0f);
    SampleOutput output;
    testing::internal::CaptureStdout();
    ModelSums sums =
        REGPRINT(d->view(), c.print ? &output : nullptr, c.replication, p.saved.get(), *p.work);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(output.text().empty(), !c.print);
    EXPECT_EQ(sums.ssr_u, 1.0f);
    EXPECT_EQ(sums.ssr_r, 2.09375f);
    if (c.replication == 0) {
      EXPECT_EQ(p.saved->coef[0], 2.375f);
      for (int t = 0; t < 6; ++t)
        EXPECT_EQ(p.saved->resid[t], restricted_resid[t]) << "t = " << t + 1;
    } else {
      EXPECT_EQ(p.saved->coef[0], -9.0f);
      for (int t = 0; t < 6; ++t) EXPECT_EQ(p.saved->resid[t], -9.0f) << "t = " << t + 1;
    }
  }
}

}  // namespace
}  // namespace engine
