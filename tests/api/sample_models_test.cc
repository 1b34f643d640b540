// The sample's own models as values, against R's lm() on the shipped example's design.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "api/causality_run.h"
#include "api/example_design.h"
#include "support/csv_rows.h"

namespace api {
namespace {

using support::csv_rows;

double relative(double ours, double r) { return std::fabs(ours - r) / std::fabs(r); }

// Fitted in single precision, the numbers agree with R's double-precision
// fit to about one part in a million (here at most 3e-8 for the estimates,
// 1e-6 for the standard errors and t ratios, 2e-6 for s-squared and 2e-6
// absolute for the significance levels); fitted in double, to what the
// normal equations leave of double precision: at most 4e-10 relative, and
// 2e-10 absolute for the level of the restricted model's second lag, whose
// t ratio of 0.9 leaves its level most sensitive.
struct PrecisionCase {
  numeric::Precision precision;
  double relative_tolerance;
  double sig_tolerance;  // absolute
};

TEST(SampleModels, AgreeWithRsLinearModels) {
  const PrecisionCase cases[] = {
      {numeric::Precision::kSingle, 1e-5, 1e-5},
      {numeric::Precision::kDouble, 1e-9, 1e-9},
  };
  for (const PrecisionCase& c : cases) {
    SCOPED_TRACE(c.precision == numeric::Precision::kSingle ? "single" : "double");
    TestOptions options;
    options.numsim = 1;
    options.mindf = 10;
    options.precision = c.precision;
    const SampleResult full = run_test(example_design(), options).full_sample;
    const std::map<std::string, const engine::FittedModel*> models{
        {"unrestricted", &full.test.models.unrestricted},
        {"restricted", &full.test.models.restricted}};
    EXPECT_EQ(full.test.models.unrestricted.terms.size(), 5u);
    EXPECT_EQ(full.test.models.restricted.terms.size(), 3u);
    std::map<std::string, int> seen;
    for (const auto& row :
         csv_rows(std::string(QUORVANTELIS_SOURCE_DIR) + "/tests/api/chickegg_lm.csv")) {
      SCOPED_TRACE(row[0] + " " + row[1]);
      const engine::FittedModel& model = *models.at(row[0]);
      const engine::ModelTerm& term = model.terms.at(static_cast<std::size_t>(seen[row[0]]++));
      EXPECT_EQ(term.name, (row[1] + "        ").substr(0, 8));
      EXPECT_FALSE(term.aliased);
      const double tolerance = c.relative_tolerance;
      EXPECT_LT(relative(term.coef, std::stod(row[2])), tolerance) << term.coef;
      EXPECT_LT(relative(term.se, std::stod(row[3])), tolerance) << term.se;
      EXPECT_LT(relative(term.tratio, std::stod(row[4])), tolerance) << term.tratio;
      EXPECT_NEAR(term.sig, std::stod(row[5]), c.sig_tolerance);
      EXPECT_LT(relative(model.s2, std::stod(row[6])), tolerance) << model.s2;
      EXPECT_LT(relative(model.adjusted_r2, std::stod(row[7])), tolerance) << model.adjusted_r2;
    }
    EXPECT_EQ(seen["unrestricted"], 5);
    EXPECT_EQ(seen["restricted"], 3);
  }
}

}  // namespace
}  // namespace api
