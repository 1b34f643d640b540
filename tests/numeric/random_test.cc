// Tests of the random number generators: seeding, irand, UNIF and RNORM.
#include "numeric/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace numeric {
namespace {

GeneratorState seeded(std::int32_t seed) {
  GeneratorState state;
  seed_generators(state, seed);
  return state;
}

std::vector<std::int32_t> draws(GeneratorState& state, std::int32_t n, int count) {
  std::vector<std::int32_t> out;
  for (int k = 0; k < count; ++k) out.push_back(irand(state, n));
  return out;
}

bool same_uniform_state(const GeneratorState& a, const GeneratorState& b) {
  return a.uState1 == b.uState1 && a.uState2 == b.uState2 && a.uState3 == b.uState3 &&
         std::equal(std::begin(a.uTable), std::end(a.uTable), std::begin(b.uTable));
}

TEST(SeedingTest, KnownStateForSeed12345) {
  const GeneratorState s = seeded(12345);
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

TEST(IrandTest, KnownDrawsAfterSeeding) {
  const KnownDraws cases[] = {
      {12345, {94, 21, 99, 66, 12, 48, 63, 22}},
      {1, {33, 8, 56, 6, 42, 86, 68, 31}},
  };
  for (const KnownDraws& c : cases) {
    GeneratorState s = seeded(c.seed);
    EXPECT_EQ(draws(s, 100, 8), c.irand100) << "seed " << c.seed;
  }
}

TEST(IrandTest, SequenceIgnoresNormalDrawsInBetween) {
  const std::vector<std::int32_t> expected = {94, 21, 99, 66, 12, 48, 63, 22};
  for (int normals : {1, 2, 3, 7}) {
    GeneratorState s = seeded(12345);
    std::vector<std::int32_t> got;
    for (int k = 0; k < 8; ++k) {
      for (int r = 0; r < normals; ++r) RNORM(s, s.rnSeed);
      got.push_back(irand(s, 100));
    }
    EXPECT_EQ(got, expected) << normals << " normal draws between";
  }
}

TEST(IrandTest, LargeRangeIsServedWithoutOverflow) {
  // Two copies of the stream in step: the state does not depend on n, and
  // floor(floor(4000 r / M) / 40) = floor(100 r / M), so each draw from
  // 1 .. 4000 lies in the fortieth that the draw from 1 .. 100 names. A
  // 32-bit product would wrap for the larger values.
  GeneratorState small = seeded(777);
  GeneratorState large = seeded(777);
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

TEST(UnifTest, DeviatesLieInTheUnitIntervalWithMeanOneHalf) {
  GeneratorState s = seeded(4242);
  double sum = 0.0;
  for (int k = 0; k < 20000; ++k) {
    const float u = UNIF(s, s.rnSeed);
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    sum += static_cast<double>(u);
  }
  EXPECT_NEAR(sum / 20000.0, 0.5, 0.01);  // about five standard errors
}

// A hand-built UNIF state whose next advance gives uState1 = 259199, and
// whose third congruence (36 advances to bucket 27 twice running) selects the
// same table entry on the first two calls: the second call returns the entry
// the first one formed.
GeneratorState state_forming_entry_from(std::int32_t uState2) {
  GeneratorState s;
  s.uState1 = 222786;  // advances to 259199
  s.uState2 = uState2;
  s.uState3 = 36;
  std::fill(std::begin(s.uTable), std::end(s.uTable), 0.25f);
  return s;
}

struct EntryCase {
  std::int32_t uState2;       // before the advance
  std::int32_t uState2After;  // after it
  bool exactlyOne;
};

TEST(UnifTest, EntryFromTheTopOfBothCongruencesRoundsToOne) {
  const EntryCase cases[] = {
      {17298, 133405, false},
      {24467, 133406, true},
      {15212, 134455, true},
  };
  for (const EntryCase& c : cases) {
    GeneratorState s = state_forming_entry_from(c.uState2);
    std::int32_t seedWord = 0;
    EXPECT_EQ(UNIF(s, seedWord), 0.25f);
    ASSERT_EQ(s.uState1, 259199);
    ASSERT_EQ(s.uState2, c.uState2After);
    const float u = UNIF(s, seedWord);
    if (c.exactlyOne) {
      EXPECT_EQ(u, 1.0f) << "uState2 = " << c.uState2After;
    } else {
      EXPECT_LT(u, 1.0f) << "uState2 = " << c.uState2After;
      EXPECT_GT(u, 0.9999f) << "uState2 = " << c.uState2After;
    }
    EXPECT_EQ(seedWord, 0);
  }
}

TEST(RnormTest, DeviatesComeInPairs) {
  GeneratorState s = seeded(12345);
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

TEST(RnormTest, PolarMethodOnAKnownPair) {
  // uState3 = 0 selects entry 21, then entry 1: the uniforms 0.75 and 0.375
  // give the point (0.5, -0.25), r = 0.3125, and the deviates are the point
  // scaled by sqrt(-2 ln r / r); the second coordinate's is returned first.
  GeneratorState s;
  s.uState3 = 0;
  std::fill(std::begin(s.uTable), std::end(s.uTable), 0.5f);
  s.uTable[20] = 0.75f;
  s.uTable[0] = 0.375f;
  const double scale = std::sqrt(-2.0 * std::log(0.3125) / 0.3125);
  std::int32_t seedWord = 0;
  EXPECT_NEAR(RNORM(s, seedWord), -0.25 * scale, 1.0e-6 * scale);
  EXPECT_NEAR(RNORM(s, seedWord), 0.5 * scale, 1.0e-6 * scale);
}

TEST(RnormTest, DeviatesAreStandardNormal) {
  GeneratorState s = seeded(31337);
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
std::pair<float, float> expect_first_pair_rejected(GeneratorState state) {
  GeneratorState skipped = state;
  std::int32_t seedWord = 0;
  const float u1 = UNIF(skipped, seedWord);
  const float u2 = UNIF(skipped, seedWord);
  const float z = RNORM(state, seedWord);
  EXPECT_TRUE(std::isfinite(z));
  EXPECT_EQ(z, RNORM(skipped, seedWord));
  EXPECT_EQ(state.normSaved, skipped.normSaved);
  EXPECT_TRUE(same_uniform_state(state, skipped));
  return {u1, u2};
}

TEST(RnormTest, RejectsAPairContainingOne) {
  GeneratorState s = state_forming_entry_from(24467);
  std::int32_t seedWord = 0;
  UNIF(s, seedWord);  // forms the entry 1.0 that the next uniform returns
  const auto [u1, u2] = expect_first_pair_rejected(s);
  EXPECT_EQ(u1, 1.0f);
  EXPECT_EQ(u2, 0.25f);
}

TEST(RnormTest, RejectsTheCentreOfTheCircle) {
  // Every entry 0.5, and the first two calls select different entries, so
  // the first pair is (0.5, 0.5) and r = 0.
  GeneratorState s;
  s.uState1 = 1000;
  s.uState2 = 2000;
  s.uState3 = 0;
  std::fill(std::begin(s.uTable), std::end(s.uTable), 0.5f);
  const auto [u1, u2] = expect_first_pair_rejected(s);
  EXPECT_EQ(u1, 0.5f);
  EXPECT_EQ(u2, 0.5f);
}

}  // namespace
}  // namespace numeric
