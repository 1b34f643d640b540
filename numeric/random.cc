// The random number generators of the bootstrap: irand, UNIF and RNORM.
#include "numeric/random.h"

#include <cmath>

namespace numeric {
namespace {

// The integer generator's congruence.
constexpr std::int32_t kModulus = 714025;
constexpr std::int32_t kMultiplier = 1366;
constexpr std::int32_t kIncrement = 150889;

// The three congruences of UNIF; every product stays below 2^31.
constexpr std::int32_t kM1 = 259200, kA1 = 7141, kC1 = 54773;
constexpr std::int32_t kM2 = 134456, kA2 = 8121, kC2 = 28411;
constexpr std::int32_t kM3 = 243000, kA3 = 4561, kC3 = 51349;

// s1 is 1/259200 rounded to single; s2 is close to 1/134456. Rounding can make
// a table entry exactly 1.
constexpr float kS1 = 3.8580247e-6f;
constexpr float kS2 = 7.4373775e-6f;

// A table entry: the second congruence refines the first, the product formed
// first, then the sum, then the scaling, all in single precision.
float table_entry(std::int32_t u1, std::int32_t u2) {
  return (static_cast<float>(u1) + static_cast<float>(u2) * kS2) * kS1;
}

// Builds UNIF's congruences and table from a negative seed word.
void seed_uniform(GeneratorState& s, std::int32_t seedWord) {
  std::int32_t t = (kC1 - seedWord) % kM1;
  t = (kA1 * t + kC1) % kM1;
  s.uState2 = t % kM2;
  t = (kA1 * t + kC1) % kM1;
  s.uState3 = t % kM3;
  for (float& entry : s.uTable) {
    t = (kA1 * t + kC1) % kM1;
    s.uState2 = (kA2 * s.uState2 + kC2) % kM2;
    entry = table_entry(t, s.uState2);
  }
  s.uState1 = t;
}

}  // namespace

void seed_generators(GeneratorState& state, std::int32_t seed) {
  state.rnModulus = kModulus;
  state.rnMultiplier = kMultiplier;
  state.rnIncrement = kIncrement;
  std::int32_t x = (kIncrement - seed) % kModulus;
  x = (kMultiplier * x + kIncrement) % kModulus;
  for (std::int32_t& entry : state.rnTable) {
    x = (kMultiplier * x + kIncrement) % kModulus;
    entry = x;
  }
  x = (kMultiplier * x + kIncrement) % kModulus;
  state.rnLast = x;
  state.rnSeed = -x;
  // The negative seed word makes UNIF build its own state; this uniform and
  // one deviate of the first normal pair are drawn and discarded, the other
  // deviate waits for the first real draw.
  UNIF(state, state.rnSeed);
  state.normPending = false;
  state.normSaved = 0.0f;
  RNORM(state, state.rnSeed);
}

std::int32_t irand(GeneratorState& state, std::int32_t n) {
  // The last value picks the table entry (0 .. 96) that is handed out next.
  const std::int32_t j = (97 * state.rnLast) / state.rnModulus;
  state.rnLast = state.rnTable[j];
  // In 64 bits: n·rnLast passes 2^31 once n exceeds 3007.
  const auto result =
      static_cast<std::int32_t>(static_cast<std::int64_t>(n) * state.rnLast / state.rnModulus + 1);
  state.rnSeed = (state.rnMultiplier * state.rnSeed + state.rnIncrement) % state.rnModulus;
  state.rnTable[j] = state.rnSeed;
  return result;
}

float UNIF(GeneratorState& state, std::int32_t& seedWord) {
  if (seedWord < 0) {
    seed_uniform(state, seedWord);
    seedWord = 0;
  }
  state.uState1 = (kA1 * state.uState1 + kC1) % kM1;
  state.uState2 = (kA2 * state.uState2 + kC2) % kM2;
  state.uState3 = (kA3 * state.uState3 + kC3) % kM3;
  const std::int32_t j = (97 * state.uState3) / kM3;
  const float result = state.uTable[j];
  state.uTable[j] = table_entry(state.uState1, state.uState2);
  return result;
}

float RNORM(GeneratorState& state, std::int32_t& seedWord) {
  if (state.normPending) {
    state.normPending = false;
    return state.normSaved;
  }
  float x1;
  float x2;
  float r;
  // The polar method needs a point strictly inside the unit circle: r >= 1 is
  // rejected (a uniform of exactly 1 always gives such a pair), and so is the
  // centre r = 0, whose logarithm would make both deviates NaN.
  do {
    const float u1 = UNIF(state, seedWord);
    x1 = (u1 - 1.0f) + u1;
    const float u2 = UNIF(state, seedWord);
    x2 = (u2 - 1.0f) + u2;
    r = x1 * x1 + x2 * x2;
  } while (!(r < 1.0f) || r == 0.0f);
  const float logR = std::log(r);
  const float f = std::sqrt((logR + logR) / (0.0f - r));
  state.normSaved = x1 * f;
  state.normPending = true;
  return x2 * f;
}

}  // namespace numeric
