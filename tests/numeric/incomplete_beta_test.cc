// Tests of the incomplete beta function and the F and t tail probabilities.
#include "numeric/incomplete_beta.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>

namespace numeric {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Relative tolerance against exact tail probabilities: the continued fraction
// stops at 3e-7 and every step rounds to single.
constexpr double kRelTol = 1.0e-5;

// The two forms of BETAI, written out from their definitions, to see which
// one a call takes.
float prefactor(float a, float b, float x) {
  return std::exp(b * std::log(1.0f - x) + a * std::log(x) - LNGAMMA(a) + LNGAMMA(a + b) -
                  LNGAMMA(b));
}
float direct_form(float a, float b, float x) {
  return prefactor(a, b, x) * BETAFRAC(a, b, x).value / a;
}
float symmetric_form(float a, float b, float x) {
  return 1.0f - prefactor(a, b, x) * BETAFRAC(b, a, 1.0f - x).value / b;
}

// The value of a result whose fraction must have converged.
float converged(BetaResult r) {
  EXPECT_TRUE(r.converged);
  return r.value;
}

TEST(LngammaTest, MatchesTheLibraryLogGammaToSinglePrecision) {
  // The double-precision series is good to about 2e-10, so the result is
  // ln Gamma rounded to single (within one unit in the last place), or
  // within 1e-9 where ln Gamma is near zero.
  for (float xx : {0.5f, 1.0f, 1.5f, 2.0f, 3.5f, 10.0f, 10.5f, 50.0f, 500.0f, 2000.0f}) {
    const double ref = std::lgamma(static_cast<double>(xx));
    const double tol = std::max(std::abs(ref) * 0x1p-23, 1.0e-9);
    EXPECT_NEAR(LNGAMMA(xx), ref, tol) << "xx = " << xx;
  }
}

struct FCase {
  float F;
  std::int32_t dfNum;
  std::int32_t dfDen;
  double exact;
};

TEST(FprobTest, MatchesClosedFormsForTwoDegreesOfFreedom) {
  // Prob(F(2, d) > f) = (d / (d + 2f))^(d/2); Prob(F(k, 2) > f) =
  // 1 - (k f / (k f + 2))^(k/2). Both branches of BETAI occur below.
  const FCase cases[] = {
      {3.0f, 2, 20, std::pow(20.0 / 26.0, 10.0)},
      {0.5f, 2, 20, std::pow(20.0 / 21.0, 10.0)},
      {0.25f, 2, 7, std::pow(7.0 / 7.5, 3.5)},
      {40.0f, 2, 30, std::pow(30.0 / 110.0, 15.0)},
      {1.0f, 4, 2, 1.0 - std::pow(4.0 / 6.0, 2.0)},
      {10.0f, 6, 2, 1.0 - std::pow(60.0 / 62.0, 3.0)},
  };
  for (const FCase& c : cases) {
    EXPECT_NEAR(converged(FPROB(c.F, c.dfNum, c.dfDen)), c.exact, kRelTol * c.exact)
        << "F = " << c.F << ", df = " << c.dfNum << ", " << c.dfDen;
  }
}

struct TCase {
  float t;
  std::int32_t df;
  double exact;
};

double two_tailed_t3(double t) {
  const double theta = std::atan(t / std::sqrt(3.0));
  return 1.0 - (2.0 / kPi) * (theta + std::sin(theta) * std::cos(theta));
}

double two_tailed_t4(double t) {
  const double q = 1.0 + t * t / 4.0;
  return 1.0 - 0.75 * (t / std::sqrt(q)) * (1.0 - t * t / (12.0 * q));
}

TEST(TprobTest, MatchesClosedFormsForSmallDegreesOfFreedom) {
  const TCase cases[] = {
      {1.0f, 1, 0.5},
      {5.0f, 1, 1.0 - (2.0 / kPi) * std::atan(5.0)},
      {2.0f, 2, 1.0 - 2.0 / std::sqrt(6.0)},
      {0.5f, 2, 1.0 - 0.5 / std::sqrt(2.25)},
      {1.5f, 3, two_tailed_t3(1.5)},
      {4.0f, 3, two_tailed_t3(4.0)},
      {0.3f, 4, two_tailed_t4(0.3)},
      {2.5f, 4, two_tailed_t4(2.5)},
  };
  for (const TCase& c : cases) {
    EXPECT_NEAR(converged(TPROB(c.t, c.df)), c.exact, kRelTol * c.exact) << "t = " << c.t << ", df = " << c.df;
  }
}

TEST(TprobTest, TabulatedCriticalValue) {
  // 2.086 is the two-tailed 5 % point of t(20) rounded to three decimals.
  EXPECT_NEAR(converged(TPROB(2.086f, 20)), 0.05, 1.0e-4);
}

TEST(TailProbabilityTest, SquaredTRatioOnOneDegreeIsTheSameProbability) {
  // F(1, d) is T(d) squared, and both routines then hand BETAI the same
  // arguments, so the results agree bit for bit.
  for (std::int32_t df : {1, 7, 20, 300}) {
    for (float t : {0.4f, 1.3f, 2.7f, 6.0f}) {
      EXPECT_EQ(FPROB(t * t, 1, df).value, TPROB(t, df).value) << "t = " << t << ", df = " << df;
    }
  }
}

TEST(TailProbabilityTest, SignOfTheStatisticIsIgnored) {
  for (float s : {0.0f, 0.7f, 3.2f, 25.0f}) {
    EXPECT_EQ(FPROB(-s, 3, 17).value, FPROB(s, 3, 17).value) << s;
    EXPECT_EQ(TPROB(-s, 9).value, TPROB(s, 9).value) << s;
  }
}

struct ZeroCase {
  const char* what;
  float probability;
  float a;
  float b;
  double approx;
};

TEST(TailProbabilityTest, ZeroStatisticGivesTheProbabilityAtTheUpperClamp) {
  // x = 1 is clamped to 0.99999, so the probability stays below 1.
  const ZeroCase cases[] = {
      {"TPROB(0, 20)", converged(TPROB(0.0f, 20)), 10.0f, 0.5f, 0.9888},
      {"TPROB(0, 1000)", converged(TPROB(0.0f, 1000)), 500.0f, 0.5f, 0.9203},
      {"FPROB(0, 1, 10)", converged(FPROB(0.0f, 1, 10)), 5.0f, 0.5f, 0.9922},
      {"TPROB(1e-3, 20)", converged(TPROB(1.0e-3f, 20)), 10.0f, 0.5f, 0.9888},
      {"FPROB(1e-6, 1, 10)", converged(FPROB(1.0e-6f, 1, 10)), 5.0f, 0.5f, 0.9922},
  };
  for (const ZeroCase& c : cases) {
    EXPECT_EQ(c.probability, BETAI(c.a, c.b, 0.99999f).value) << c.what;
    EXPECT_NEAR(c.probability, c.approx, 1.0e-4) << c.what;
  }
  EXPECT_LT(TPROB(0.1f, 20).value, TPROB(0.0f, 20).value);
}

TEST(TailProbabilityTest, HugeStatisticGivesTheProbabilityAtTheLowerClamp) {
  // I_x(1/2, 1/2) = (2/pi) asin(sqrt(x)).
  const double at_clamp = (2.0 / kPi) * std::asin(std::sqrt(1.0e-5));
  EXPECT_EQ(FPROB(1.0e7f, 1, 1).value, BETAI(0.5f, 0.5f, 1.0e-5f).value);
  EXPECT_EQ(FPROB(1.0e9f, 1, 1).value, BETAI(0.5f, 0.5f, 1.0e-5f).value);
  EXPECT_NEAR(converged(FPROB(1.0e7f, 1, 1)), at_clamp, kRelTol * at_clamp);
  // With large degrees of freedom the clamped value underflows.
  EXPECT_EQ(FPROB(1.0e30f, 4, 1000).value, 0.0f);
}

struct ClampCase {
  float x;
  float clamped;
};

TEST(BetaiTest, ClampsBothEndsInclusively) {
  const ClampCase cases[] = {
      {0.0f, 1.0e-5f},  {1.0e-7f, 1.0e-5f},    {-1.0e-5f, 1.0e-5f},
      {1.0f, 0.99999f}, {0.999995f, 0.99999f}, {1.000005f, 0.99999f},
  };
  for (const ClampCase& c : cases) {
    EXPECT_EQ(BETAI(0.5f, 0.5f, c.x).value, BETAI(0.5f, 0.5f, c.clamped).value) << "x = " << c.x;
  }
  EXPECT_NE(BETAI(0.5f, 0.5f, 2.0e-5f).value, BETAI(0.5f, 0.5f, 1.0e-5f).value);
  EXPECT_NE(BETAI(0.5f, 0.5f, 0.99998f).value, BETAI(0.5f, 0.5f, 0.99999f).value);
}

TEST(BetaiTest, ThresholdItselfTakesTheSymmetricForm) {
  // Pairs for which the two forms differ in the last bits at the threshold
  // (a + 1) / ((a + 2) + b).
  const float pairs[][2] = {{10.0f, 1.0f}, {3.0f, 1.0f}, {0.5f, 0.5f}, {4.0f, 4.0f}, {2.0f, 3.0f}};
  for (const auto& [a, b] : pairs) {
    const float threshold = (a + 1.0f) / ((a + 2.0f) + b);
    ASSERT_NE(direct_form(a, b, threshold), symmetric_form(a, b, threshold)) << a << ", " << b;
    EXPECT_EQ(BETAI(a, b, threshold).value, symmetric_form(a, b, threshold)) << a << ", " << b;
    const float below = std::nextafter(threshold, 0.0f);
    EXPECT_EQ(BETAI(a, b, below).value, direct_form(a, b, below)) << a << ", " << b;
  }
}

struct FstatCase {
  float ssrR;
  float ssrU;
  std::int32_t dfDen;
  std::int32_t dfNum;
  float F;
};

TEST(FstatTest, RatioOfMeanSquares) {
  // Exactly representable cases; the degrees of freedom are not symmetric,
  // so swapping them changes the result.
  const FstatCase cases[] = {
      {30.0f, 20.0f, 10, 2, 2.5f},
      {12.0f, 8.0f, 16, 4, 2.0f},
      {8.0f, 8.0f, 5, 1, 0.0f},
      {6.0f, 8.0f, 4, 1, -1.0f},
  };
  for (const FstatCase& c : cases) {
    EXPECT_EQ(FSTAT(c.ssrR, c.ssrU, c.dfDen, c.dfNum), c.F)
        << c.ssrR << ", " << c.ssrU << ", " << c.dfDen << ", " << c.dfNum;
  }
  EXPECT_TRUE(std::isnan(FSTAT(0.0f, 0.0f, 10, 2)));
  EXPECT_EQ(FSTAT(1.0f, 0.0f, 10, 2), std::numeric_limits<float>::infinity());
}

// A fraction that does not converge is marked so and returns its last
// estimate; the routines themselves write nothing (whoever shows the value
// tells the user).
TEST(NonConvergenceTest, NotANumberRunsAllStepsAndIsMarked) {
  testing::internal::CaptureStdout();
  const BetaResult cf = BETAFRAC(2.0f, 3.0f, kNaN);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(cf.converged);
  EXPECT_TRUE(std::isnan(cf.value));

  // Both sums of squares zero: 0/0 reaches the fraction through FPROB.
  testing::internal::CaptureStdout();
  const BetaResult p = FPROB(FSTAT(0.0f, 0.0f, 10, 2), 2, 10);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(p.converged);
  EXPECT_TRUE(std::isnan(p.value));
  // So does a NaN t ratio through TPROB, and BETAI passes the mark on.
  EXPECT_FALSE(TPROB(kNaN, 12).converged);
  EXPECT_FALSE(BETAI(2.0f, 3.0f, kNaN).converged);
}

TEST(NonConvergenceTest, LargeParametersReturnTheLastEstimate) {
  // a = b = 1e5 needs several hundred steps.
  testing::internal::CaptureStdout();
  const BetaResult cf = BETAFRAC(1.0e5f, 1.0e5f, 0.5f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(cf.converged);
  EXPECT_TRUE(std::isfinite(cf.value));
  // Through BETAI the same estimate enters the probability, marked.
  const BetaResult i = BETAI(1.0e5f, 1.0e5f, 0.5f);
  EXPECT_FALSE(i.converged);
  EXPECT_TRUE(std::isfinite(i.value));
}

TEST(NonConvergenceTest, ConvergedFractionsAreMarkedSo) {
  // The words the user is shown for one that is not.
  EXPECT_STREQ(kNoConvergence, "A or B too big, or ITMAX too small");
  EXPECT_TRUE(FPROB(3.0f, 2, 20).converged);
  EXPECT_TRUE(TPROB(2.086f, 20).converged);
  EXPECT_TRUE(FPROB(0.0f, 39, 3961).converged);
  EXPECT_TRUE(TPROB(50.0f, 3961).converged);
}

}  // namespace
}  // namespace numeric
