// The sample's own models as values, against R's lm() on the shipped example's design.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "api/causality_run.h"
#include "support/csv_rows.h"

namespace api {
namespace {

using support::csv_rows;

// The example's data file: y, its two lags, the constant and two lags of the cause.
TestDesign example_design() {
  const auto rows = csv_rows(std::string(QUORVANTELIS_SOURCE_DIR) + "/examples/quorvantelis_data.csv");
  TestDesign d;
  const std::size_t n = rows.size();
  d.x.resize(n * 5);
  for (std::size_t t = 0; t < n; ++t) {
    d.y.push_back(std::stod(rows[t][0]));
    for (std::size_t j = 0; j < 5; ++j) d.x[j * n + t] = std::stod(rows[t][j + 1]);
  }
  d.names = {"lnchick", "lnchic_1", "lnchic_2", "const", "lnegg_1", "lnegg_2"};
  d.numlag = 2;
  d.numcause = 2;
  return d;
}

double relative(double ours, double r) { return std::fabs(ours - r) / std::fabs(r); }

// Fitted in single precision, the numbers agree with R's double-precision
// fit to about one part in a million (here at most 3e-8 for the estimates,
// 1e-6 for the standard errors and t ratios, 2e-6 for s-squared and 2e-6
// absolute for the significance levels).
TEST(SampleModels, AgreeWithRsLinearModels) {
  TestOptions options;
  options.numsim = 1;
  options.mindf = 10;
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
    EXPECT_LT(relative(term.coef, std::stod(row[2])), 1e-5) << term.coef;
    EXPECT_LT(relative(term.se, std::stod(row[3])), 1e-5) << term.se;
    EXPECT_LT(relative(term.tratio, std::stod(row[4])), 1e-5) << term.tratio;
    EXPECT_NEAR(term.sig, std::stod(row[5]), 1e-5);
    EXPECT_LT(relative(model.s2, std::stod(row[6])), 1e-5) << model.s2;
    EXPECT_LT(relative(model.adjusted_r2, std::stod(row[7])), 1e-5) << model.adjusted_r2;
  }
  EXPECT_EQ(seen["unrestricted"], 5);
  EXPECT_EQ(seen["restricted"], 3);
}

}  // namespace
}  // namespace api
