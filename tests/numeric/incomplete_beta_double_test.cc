// The double-precision tail probabilities against R: pf() at the F of
// lmtest's grangertest() for every pair of series of three panels, and in the
// tails' far ends; the exact ends and the steps double precision needs.
// The references are made by tests/numeric/granger_f_reference.R.
#include "numeric/incomplete_beta.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "support/csv_rows.h"

namespace numeric {
namespace {

// The requirement of the double-precision test: R's p to 1e-10, absolute;
// and relative, which is what tells in the far tails. The prefactor's three
// log-gamma values cancel, and the more the larger the degrees of freedom:
// the largest relative difference, 8e-11, is at 1e5, and on the panels, at
// 155 to 1855, it is 8e-12, the largest absolute one 1.1e-12.
constexpr double kAbsolute = 1.0e-10;
constexpr double kRelative = 1.0e-9;

// A statistic, its degrees of freedom and R's probability beyond it.
struct Reference {
  std::string row;
  bool t_ratio;
  double statistic;
  std::int32_t df_num;
  std::int32_t df_den;
  double p;
};

// The rows of a reference, the statistic, the two degrees of freedom and p
// in the given columns, each named by its first four fields; a t ratio's
// df_num is 1.
std::vector<Reference> references(const std::string& file, int statistic, int p, int df_num) {
  std::vector<Reference> rows;
  for (const auto& cell : support::csv_rows(std::string(QUORVANTELIS_SOURCE_DIR) + "/tests/numeric/" + file)) {
    rows.push_back({cell[0] + " " + cell[1] + " " + cell[2] + " " + cell[3], cell[0] == "t",
                    std::stod(cell[statistic]), std::stoi(cell[df_num]), std::stoi(cell[df_num + 1]),
                    std::stod(cell[p])});
  }
  return rows;
}

// panel,order,dependent,cause,F,p,df_num,df_den
std::vector<Reference> granger_tests() { return references("granger_f_reference.csv", 4, 5, 6); }
// distribution,statistic,df_num,df_den,p
std::vector<Reference> far_tails() { return references("tail_reference.csv", 1, 4, 2); }

BasicBetaResult<double> tail(const Reference& r) {
  return r.t_ratio ? TPROB(r.statistic, r.df_den) : FPROB(r.statistic, r.df_num, r.df_den);
}

void expect_as_r(const Reference& r) {
  const BasicBetaResult<double> ours = tail(r);
  EXPECT_TRUE(ours.converged) << r.row;
  EXPECT_NEAR(ours.value, r.p, kAbsolute) << r.row;
  EXPECT_LE(std::fabs(ours.value - r.p), kRelative * r.p) << r.row << ": " << ours.value;
}

TEST(FprobDoubleTest, AgreesWithRsGrangerTestsOnThreePanels) {
  const std::vector<Reference> rows = granger_tests();
  // 4 series at 3 orders, 7 at 2 and 8 at 2, each pair both ways.
  ASSERT_EQ(rows.size(), 4u * 3 * 3 + 7 * 6 * 2 + 8 * 7 * 2);
  for (const Reference& r : rows) expect_as_r(r);
}

TEST(FprobDoubleTest, AgreesWithRInTheFarTails) {
  // A zero, tiny or huge statistic, from one to 1e5 degrees of freedom,
  // and statistics beyond the clamps of single precision. For F(1, d) at a
  // tiny F, 1 - p goes as the root of 1 - x, whose digits x near 1 has lost:
  // at F = 1.5708e-6 on F(1, 10000), 1 - x formed from x would be 3.5e-10
  // off.
  const std::vector<Reference> rows = far_tails();
  ASSERT_FALSE(rows.empty());
  for (const Reference& r : rows) expect_as_r(r);
}

TEST(FprobSingleTest, KeepsItsSinglePrecisionLogGammas) {
  // The prefactor's exponent is a sum of LNGAMMA values rounded to single,
  // the largest near ln Gamma((df_num + df_den) / 2), so p is good to a few
  // of its units in the last place, relative (at most 3.9 on the panels);
  // that is 4.5e-4 absolute at 1855 degrees of freedom.
  for (const Reference& r : granger_tests()) {
    const BetaResult ours = FPROB(static_cast<float>(r.statistic), r.df_num, r.df_den);
    const float lngamma = LNGAMMA(0.5f * static_cast<float>(r.df_num + r.df_den));
    const float ulp = std::nextafter(lngamma, 2.0f * lngamma) - lngamma;
    EXPECT_TRUE(ours.converged) << r.row;
    EXPECT_NEAR(ours.value, r.p, 5.0 * static_cast<double>(ulp) * r.p) << r.row;
  }
}

struct EndCase {
  const char* what;
  BasicBetaResult<double> result;
  double limit;
};

TEST(TailProbabilityDoubleTest, EndsAreTheExactLimits) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const EndCase cases[] = {
      {"FPROB(0, 1, 1)", FPROB(0.0, 1, 1), 1.0},
      {"FPROB(-0, 12, 155)", FPROB(-0.0, 12, 155), 1.0},
      {"FPROB(inf, 2, 1852)", FPROB(kInf, 2, 1852), 0.0},
      {"TPROB(0, 20)", TPROB(0.0, 20), 1.0},
      {"TPROB(-inf, 20)", TPROB(-kInf, 20), 0.0},
      {"BETAI(2, 3, 0)", BETAI(2.0, 3.0, 0.0), 0.0},
      {"BETAI(2, 3, -1e-3)", BETAI(2.0, 3.0, -1.0e-3), 0.0},
      {"BETAI(2, 3, 1)", BETAI(2.0, 3.0, 1.0), 1.0},
      {"BETAI(2, 3, 1.5)", BETAI(2.0, 3.0, 1.5), 1.0},
  };
  for (const EndCase& c : cases) {
    EXPECT_EQ(c.result.value, c.limit) << c.what;
    EXPECT_TRUE(c.result.converged) << c.what;
  }
}

TEST(BetafracDoubleTest, LargeParametersConvergeWithinItsSteps) {
  // I_(1/2)(a, a) = 1/2 by symmetry. The fraction needs several hundred
  // steps at a = 1e5, beyond single precision's 100; the prefactor's
  // log-gamma values, near ln Gamma(2a), cancel to about an ulp of theirs.
  for (double a : {10.0, 1.0e3, 1.0e5, 1.0e6}) {
    const BasicBetaResult<double> i = BETAI(a, a, 0.5);
    EXPECT_TRUE(i.converged) << a;
    EXPECT_NEAR(i.value, 0.5, 2.0 * DBL_EPSILON * std::lgamma(2.0 * a)) << a;
  }
  // NaN still runs every step and is marked.
  const BasicBetaResult<double> nan = FPROB(std::numeric_limits<double>::quiet_NaN(), 2, 30);
  EXPECT_FALSE(nan.converged);
  EXPECT_TRUE(std::isnan(nan.value));
}

}  // namespace
}  // namespace numeric
