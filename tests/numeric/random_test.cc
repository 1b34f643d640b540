// Tests of the random number generators: seeding, irand, UNIF and RNORM.
#include "numeric/random.h"
#include "support/precisions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace numeric {
namespace {

template <RealType Real = float>
GeneratorStateOf<Real> seeded(std::int32_t seed) {
  GeneratorStateOf<Real> state;
  seed_generators(state, seed);
  return state;
}

std::vector<std::int32_t> draws(IntegerGeneratorState& state, std::int32_t n, int count) {
  std::vector<std::int32_t> out;
  for (int k = 0; k < count; ++k) out.push_back(irand(state, n));
  return out;
}

template <RealType Real>
bool same_uniform_state(const GeneratorStateOf<Real>& a, const GeneratorStateOf<Real>& b) {
  return a.uState1 == b.uState1 && a.uState2 == b.uState2 && a.uState3 == b.uState3 &&
         std::equal(std::begin(a.uTable), std::end(a.uTable), std::begin(b.uTable));
}

// Every integer word of two states, whatever their precisions: the same
// integers and the same uniforms have been drawn from both.
template <RealType A, RealType B>
void expect_same_integer_words(const GeneratorStateOf<A>& a, const GeneratorStateOf<B>& b) {
  EXPECT_EQ(a.rnSeed, b.rnSeed);
  EXPECT_EQ(a.rnLast, b.rnLast);
  EXPECT_TRUE(std::equal(std::begin(a.rnTable), std::end(a.rnTable), std::begin(b.rnTable)));
  EXPECT_EQ(a.uState1, b.uState1);
  EXPECT_EQ(a.uState2, b.uState2);
  EXPECT_EQ(a.uState3, b.uState3);
  EXPECT_EQ(a.normPending, b.normPending);
}

// The bits of a real number.
template <RealType Real>
auto word(Real value) {
  return std::bit_cast<std::conditional_t<std::is_same_v<Real, float>, std::uint32_t, std::uint64_t>>(
      value);
}

// A value that rounding to single precision leaves unchanged.
bool is_single(double value) { return static_cast<double>(static_cast<float>(value)) == value; }

// Every test of a generator of real deviates runs in both precisions.
using ::test_support::PrecisionName;
using ::test_support::Precisions;

template <class Real>
class SeedingTest : public testing::Test {};
TYPED_TEST_SUITE(SeedingTest, Precisions, PrecisionName);
template <class Real>
class IrandTest : public testing::Test {};
TYPED_TEST_SUITE(IrandTest, Precisions, PrecisionName);
template <class Real>
class UnifTest : public testing::Test {};
TYPED_TEST_SUITE(UnifTest, Precisions, PrecisionName);
template <class Real>
class RnormTest : public testing::Test {};
TYPED_TEST_SUITE(RnormTest, Precisions, PrecisionName);

TYPED_TEST(SeedingTest, KnownStateForSeed12345) {
  const GeneratorStateOf<TypeParam> s = seeded<TypeParam>(12345);
  EXPECT_EQ(s.rnTable[0], 598727);
  EXPECT_EQ(s.rnTable[1], 453346);
  EXPECT_EQ(s.rnTable[2], 361850);
  EXPECT_EQ(s.rnLast, 443105);
  EXPECT_EQ(s.rnSeed, 0);  // the seeding uniform re-seeded UNIF and cleared it
  EXPECT_EQ(s.rnModulus, 714025);
  EXPECT_EQ(s.rnMultiplier, 1366);
  EXPECT_EQ(s.rnIncrement, 150889);
  EXPECT_TRUE(s.normPending);  // the second deviate of the discarded pair
  // UNIF built from 443105, advanced once for the discarded uniform and once
  // for each uniform of the first normal pair (accepted at once). Pinned from
  // a separate transcription of these steps in exact integer arithmetic.
  EXPECT_EQ(s.uState1, 70384);
  EXPECT_EQ(s.uState2, 68375);
  EXPECT_EQ(s.uState3, 30971);
}

struct KnownDraws {
  std::int32_t seed;
  std::vector<std::int32_t> irand100;
};

TYPED_TEST(IrandTest, KnownDrawsAfterSeeding) {
  const KnownDraws cases[] = {
      {12345, {94, 21, 99, 66, 12, 48, 63, 22}},
      {1, {33, 8, 56, 6, 42, 86, 68, 31}},
  };
  for (const KnownDraws& c : cases) {
    GeneratorStateOf<TypeParam> s = seeded<TypeParam>(c.seed);
    EXPECT_EQ(draws(s, 100, 8), c.irand100) << "seed " << c.seed;
  }
}

TYPED_TEST(IrandTest, SequenceIgnoresNormalDrawsInBetween) {
  const std::vector<std::int32_t> expected = {94, 21, 99, 66, 12, 48, 63, 22};
  for (int normals : {1, 2, 3, 7}) {
    GeneratorStateOf<TypeParam> s = seeded<TypeParam>(12345);
    std::vector<std::int32_t> got;
    for (int k = 0; k < 8; ++k) {
      for (int r = 0; r < normals; ++r) RNORM(s, s.rnSeed);
      got.push_back(irand(s, 100));
    }
    EXPECT_EQ(got, expected) << normals << " normal draws between";
  }
}

TYPED_TEST(IrandTest, LargeRangeIsServedWithoutOverflow) {
  // Two copies of the stream in step: the state does not depend on n, and
  // floor(floor(4000 r / M) / 40) = floor(100 r / M), so each draw from
  // 1 .. 4000 lies in the fortieth that the draw from 1 .. 100 names. A
  // 32-bit product would wrap for the larger values.
  GeneratorStateOf<TypeParam> small = seeded<TypeParam>(777);
  GeneratorStateOf<TypeParam> large = seeded<TypeParam>(777);
  std::int32_t highest = 0;
  for (int k = 0; k < 20000; ++k) {
    const std::int32_t r100 = irand(small, 100);
    const std::int32_t r4000 = irand(large, 4000);
    ASSERT_GE(r4000, 1);
    ASSERT_LE(r4000, 4000);
    ASSERT_EQ((r4000 - 1) / 40, r100 - 1) << "draw " << k;
    highest = std::max(highest, r4000);
  }
  EXPECT_GT(highest, 3990);
}

TYPED_TEST(UnifTest, DeviatesLieInTheUnitIntervalWithMeanOneHalf) {
  GeneratorStateOf<TypeParam> s = seeded<TypeParam>(4242);
  double sum = 0.0;
  for (int k = 0; k < 20000; ++k) {
    const TypeParam u = UNIF(s, s.rnSeed);
    ASSERT_GE(u, 0);
    ASSERT_LE(u, 1);
    sum += static_cast<double>(u);
  }
  EXPECT_NEAR(sum / 20000.0, 0.5, 0.01);  // about five standard errors
}

// A hand-built UNIF state whose next advance gives uState1 = 259199, and
// whose third congruence (36 advances to bucket 27 twice running) selects the
// same table entry on the first two calls: the second call returns the entry
// the first one formed.
template <RealType Real = float>
GeneratorStateOf<Real> state_forming_entry_from(std::int32_t uState2) {
  GeneratorStateOf<Real> s;
  s.uState1 = 222786;  // advances to 259199
  s.uState2 = uState2;
  s.uState3 = 36;
  std::fill(std::begin(s.uTable), std::end(s.uTable), static_cast<Real>(0.25));
  return s;
}

// The value a table entry stands for, (u1 + u2 / 134456) / 259200, far more
// precisely than either precision forms it.
double exact_entry(std::int32_t u1, std::int32_t u2) {
  return static_cast<double>(
      (static_cast<long double>(u1) + static_cast<long double>(u2) / 134456.0L) / 259200.0L);
}

// How far a uniform may lie from the value it stands for: the entry is formed
// by a product, a sum near 2^18 and a scaling, a rounding each, so within one
// unit in the last place at 1 in single precision and four in double.
template <RealType Real>
constexpr double kEntryTolerance = std::is_same_v<Real, float> ? FLT_EPSILON : 4 * DBL_EPSILON;

struct EntryCase {
  std::int32_t uState2;       // before the advance
  std::int32_t uState2After;  // after it
  bool exactlyOneInSingle;
};

// In single precision the sum near 2^18 leaves too few digits for the top
// fractions and the entry rounds to 1; in double it stays below 1.
TYPED_TEST(UnifTest, EntryFromTheTopOfBothCongruencesRoundsToOneInSingleOnly) {
  using Real = TypeParam;
  const EntryCase cases[] = {
      {17298, 133405, false},
      {24467, 133406, true},
      {15212, 134455, true},
  };
  for (const EntryCase& c : cases) {
    GeneratorStateOf<Real> s = state_forming_entry_from<Real>(c.uState2);
    std::int32_t seedWord = 0;
    EXPECT_EQ(UNIF(s, seedWord), static_cast<Real>(0.25));
    ASSERT_EQ(s.uState1, 259199);
    ASSERT_EQ(s.uState2, c.uState2After);
    const Real u = UNIF(s, seedWord);
    if (c.exactlyOneInSingle && std::is_same_v<Real, float>) {
      EXPECT_EQ(u, 1) << "uState2 = " << c.uState2After;
    } else {
      EXPECT_LT(u, 1) << "uState2 = " << c.uState2After;
      EXPECT_GT(u, 0.9999) << "uState2 = " << c.uState2After;
    }
    EXPECT_NEAR(u, exact_entry(259199, c.uState2After), kEntryTolerance<Real>);
    EXPECT_EQ(seedWord, 0);
  }
}

// Every entry UNIF forms, from the congruences it has just advanced, is the
// value of the pair to within Real's rounding.
TYPED_TEST(UnifTest, EachNewEntryIsItsPairScaledInItsPrecision) {
  GeneratorStateOf<TypeParam> s = seeded<TypeParam>(2024);
  for (int k = 0; k < 5000; ++k) {
    UNIF(s, s.rnSeed);
    const int j = (97 * s.uState3) / 243000;
    ASSERT_NEAR(s.uTable[j], exact_entry(s.uState1, s.uState2), kEntryTolerance<TypeParam>)
        << "draw " << k;
  }
}

TYPED_TEST(RnormTest, DeviatesComeInPairs) {
  using GeneratorState = GeneratorStateOf<TypeParam>;
  GeneratorState s = seeded<TypeParam>(12345);
  // Seeding left one deviate waiting: it is returned without a uniform.
  GeneratorState before = s;
  EXPECT_EQ(RNORM(s, s.rnSeed), before.normSaved);
  EXPECT_FALSE(s.normPending);
  EXPECT_TRUE(same_uniform_state(s, before));

  // A generating call draws uniforms and keeps the partner deviate.
  before = s;
  RNORM(s, s.rnSeed);
  EXPECT_TRUE(s.normPending);
  EXPECT_FALSE(same_uniform_state(s, before));

  before = s;
  EXPECT_EQ(RNORM(s, s.rnSeed), before.normSaved);
  EXPECT_TRUE(same_uniform_state(s, before));
  EXPECT_EQ(s.rnSeed, 0);
}

TYPED_TEST(RnormTest, PolarMethodOnAKnownPair) {
  // uState3 = 0 selects entry 21, then entry 1: the uniforms 0.75 and 0.375
  // give the point (0.5, -0.25), r = 0.3125, and the deviates are the point
  // scaled by sqrt(-2 ln r / r); the second coordinate's is returned first.
  // The point is exact in both precisions, so the deviates are as close as
  // Real's logarithm, division and root leave them.
  using Real = TypeParam;
  GeneratorStateOf<Real> s;
  s.uState3 = 0;
  std::fill(std::begin(s.uTable), std::end(s.uTable), static_cast<Real>(0.5));
  s.uTable[20] = static_cast<Real>(0.75);
  s.uTable[0] = static_cast<Real>(0.375);
  const double scale = std::sqrt(-2.0 * std::log(0.3125) / 0.3125);
  const double tolerance = (std::is_same_v<Real, float> ? 1.0e-6 : 4 * DBL_EPSILON) * scale;
  std::int32_t seedWord = 0;
  EXPECT_NEAR(RNORM(s, seedWord), -0.25 * scale, tolerance);
  EXPECT_NEAR(RNORM(s, seedWord), 0.5 * scale, tolerance);
}

TYPED_TEST(RnormTest, DeviatesAreStandardNormal) {
  GeneratorStateOf<TypeParam> s = seeded<TypeParam>(31337);
  constexpr int kDraws = 20000;
  double sum = 0.0;
  double squares = 0.0;
  int beyond = 0;
  for (int k = 0; k < kDraws; ++k) {
    const double z = static_cast<double>(RNORM(s, s.rnSeed));
    ASSERT_TRUE(std::isfinite(z));
    sum += z;
    squares += z * z;
    if (std::abs(z) > 1.959964) ++beyond;
  }
  // Each bound is about five standard errors.
  EXPECT_NEAR(sum / kDraws, 0.0, 0.035);
  EXPECT_NEAR(squares / kDraws, 1.0, 0.05);
  EXPECT_NEAR(static_cast<double>(beyond) / kDraws, 0.05, 0.008);
}

// Runs RNORM on `state` and on a copy that has first drawn two uniforms
// itself: the two agree exactly when RNORM rejected the pair those uniforms
// make. Returns the pair.
template <RealType Real>
std::pair<Real, Real> expect_first_pair_rejected(GeneratorStateOf<Real> state) {
  GeneratorStateOf<Real> skipped = state;
  std::int32_t seedWord = 0;
  const Real u1 = UNIF(skipped, seedWord);
  const Real u2 = UNIF(skipped, seedWord);
  const Real z = RNORM(state, seedWord);
  EXPECT_TRUE(std::isfinite(z));
  EXPECT_EQ(z, RNORM(skipped, seedWord));
  EXPECT_EQ(state.normSaved, skipped.normSaved);
  EXPECT_TRUE(same_uniform_state(state, skipped));
  return {u1, u2};
}

// Single precision only: in double no entry is 1.
TEST(RnormSingleTest, RejectsAPairContainingOne) {
  GeneratorState s = state_forming_entry_from(24467);
  std::int32_t seedWord = 0;
  UNIF(s, seedWord);  // forms the entry 1.0 that the next uniform returns
  const auto [u1, u2] = expect_first_pair_rejected(s);
  EXPECT_EQ(u1, 1.0f);
  EXPECT_EQ(u2, 0.25f);
}

TYPED_TEST(RnormTest, RejectsTheCentreOfTheCircle) {
  // Every entry 0.5, and the first two calls select different entries, so
  // the first pair is (0.5, 0.5) and r = 0.
  GeneratorStateOf<TypeParam> s;
  s.uState1 = 1000;
  s.uState2 = 2000;
  s.uState3 = 0;
  std::fill(std::begin(s.uTable), std::end(s.uTable), static_cast<TypeParam>(0.5));
  const auto [u1, u2] = expect_first_pair_rejected(s);
  EXPECT_EQ(u1, 0.5);
  EXPECT_EQ(u2, 0.5);
}

TYPED_TEST(RnormTest, OneSeedGivesOneStream) {
  GeneratorStateOf<TypeParam> a = seeded<TypeParam>(4321);
  GeneratorStateOf<TypeParam> b = seeded<TypeParam>(4321);
  const GeneratorStateOf<TypeParam> other = seeded<TypeParam>(4322);
  EXPECT_NE(other.normSaved, a.normSaved);
  for (int k = 0; k < 1000; ++k) {
    ASSERT_EQ(word(RNORM(a, a.rnSeed)), word(RNORM(b, b.rnSeed))) << "draw " << k;
    ASSERT_EQ(irand(a, 1000), irand(b, 1000)) << "draw " << k;
  }
  expect_same_integer_words(a, b);
}

// Both precisions walk one integer stream: irand gives the same integers
// after any draws of deviates, and the deviates take the same uniforms as
// long as the two agree on which points of the polar method they reject.
TEST(PrecisionsTest, DrawTheSameIntegersWhateverTheDeviatesBetween) {
  for (std::int32_t seed : {12345, 1, 99999}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    GeneratorState single = seeded<float>(seed);
    GeneratorStateOf<double> twice = seeded<double>(seed);
    expect_same_integer_words(single, twice);
    for (int k = 0; k < 3000; ++k) {
      for (int r = 0; r < k % 4; ++r) {
        RNORM(single, single.rnSeed);
        RNORM(twice, twice.rnSeed);
      }
      if (k % 5 == 0) {
        UNIF(single, single.rnSeed);
        UNIF(twice, twice.rnSeed);
      }
      ASSERT_EQ(irand(single, 4000), irand(twice, 4000)) << "draw " << k;
    }
    expect_same_integer_words(single, twice);
  }
}

// The same uniform in both precisions is one table entry, formed from the
// same two integers: they differ by the single one's rounding, at most a unit
// in the last place at 1. The polar method then magnifies that difference
// where the point lies near the circle (the factor goes as sqrt(2 (1 - r)),
// so 1e-6 in r moves a deviate by up to 1.5e-3) or near the centre, and is
// at its roundings elsewhere. If the single r of a pair rounds to 1 where the
// double one stays below (a pair in a few million), the two streams take
// different uniforms from then on; for these seeds that is millions of
// deviates away.
TEST(PrecisionsTest, DoubleDeviatesDifferFromSingleOnesByRounding) {
  constexpr int kDraws = 100000;
  for (std::int32_t seed : {12345, 1, 4321}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    GeneratorState single = seeded<float>(seed);
    GeneratorStateOf<double> twice = seeded<double>(seed);
    int singles = 0;
    for (int k = 0; k < kDraws; ++k) {
      const double u = UNIF(twice, twice.rnSeed);
      ASSERT_NEAR(u, static_cast<double>(UNIF(single, single.rnSeed)), FLT_EPSILON)
          << "uniform " << k;
      if (is_single(u)) ++singles;
    }
    EXPECT_LT(singles, kDraws / 1000);
    double difference = 0.0;
    singles = 0;
    for (int k = 0; k < kDraws; ++k) {
      const double z = RNORM(twice, twice.rnSeed);
      const double d = std::abs(z - static_cast<double>(RNORM(single, single.rnSeed)));
      ASSERT_EQ(twice.uState3, single.uState3) << "deviate " << k;
      ASSERT_LT(d, 2.0e-3) << "deviate " << k;
      difference += d;
      if (is_single(z)) ++singles;
    }
    // A typical deviate differs by about its single rounding.
    EXPECT_LT(difference / kDraws, 1.0e-6);
    EXPECT_LT(singles, kDraws / 1000);
    expect_same_integer_words(single, twice);
  }
}

}  // namespace
}  // namespace numeric
