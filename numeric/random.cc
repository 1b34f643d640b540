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

namespace {

// The integer generator's congruence as its state holds it, or as the
// constants it always holds once seeded: divisions by those are multiplications.
struct StateCongruence {
  std::int32_t modulus, multiplier, increment;
};
struct SeededCongruence {
  static constexpr std::int32_t modulus = kModulus, multiplier = kMultiplier,
                                increment = kIncrement;
};

bool is_seeded_congruence(const GeneratorState& s) {
  return s.rnModulus == kModulus && s.rnMultiplier == kMultiplier && s.rnIncrement == kIncrement;
}

// One step of irand: the table entry handed out, which the next step's
// index comes from too.
template <class Congruence>
std::int32_t next_table_value(GeneratorState& state, Congruence c) {
  // The last value picks the table entry (0 .. 96) that is handed out next.
  const std::int32_t j = (97 * state.rnLast) / c.modulus;
  state.rnLast = state.rnTable[j];
  state.rnSeed = (c.multiplier * state.rnSeed + c.increment) % c.modulus;
  state.rnTable[j] = state.rnSeed;
  return state.rnLast;
}

template <class Congruence>
std::int32_t irand_with(GeneratorState& state, std::int32_t n, Congruence c) {
  const std::int32_t value = next_table_value(state, c);
  // In 64 bits: n·rnLast passes 2^31 once n exceeds 3007.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(n) * value / c.modulus + 1);
}

template <class Congruence>
void skip_irand_with(GeneratorState& state, int count, Congruence c) {
  for (int i = 0; i < count; ++i) next_table_value(state, c);
}

}  // namespace

std::int32_t irand(GeneratorState& state, std::int32_t n) {
  if (is_seeded_congruence(state)) return irand_with(state, n, SeededCongruence{});
  return irand_with(state, n,
                    StateCongruence{state.rnModulus, state.rnMultiplier, state.rnIncrement});
}

void skip_irand(GeneratorState& state, int count) {
  if (is_seeded_congruence(state)) return skip_irand_with(state, count, SeededCongruence{});
  skip_irand_with(state, count,
                  StateCongruence{state.rnModulus, state.rnMultiplier, state.rnIncrement});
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

namespace {

// A point of the polar method strictly inside the unit circle: r >= 1 is
// rejected (a uniform of exactly 1 always gives such a pair), and so is the
// centre r = 0, whose logarithm would make both deviates NaN.
struct PolarPoint {
  float x1, x2, r;
};

PolarPoint polar_point(GeneratorState& state, std::int32_t& seedWord) {
  PolarPoint p;
  do {
    const float u1 = UNIF(state, seedWord);
    p.x1 = (u1 - 1.0f) + u1;
    const float u2 = UNIF(state, seedWord);
    p.x2 = (u2 - 1.0f) + u2;
    p.r = p.x1 * p.x1 + p.x2 * p.x2;
  } while (!(p.r < 1.0f) || p.r == 0.0f);
  return p;
}

float polar_factor(const PolarPoint& p) {
  const float logR = std::log(p.r);
  return std::sqrt((logR + logR) / (0.0f - p.r));
}

}  // namespace

float RNORM(GeneratorState& state, std::int32_t& seedWord) {
  if (state.normPending) {
    state.normPending = false;
    return state.normSaved;
  }
  const PolarPoint p = polar_point(state, seedWord);
  const float f = polar_factor(p);
  state.normSaved = p.x1 * f;
  state.normPending = true;
  return p.x2 * f;
}

void skip_normals(GeneratorState& state, int count) {
  if (count > 0 && state.normPending) {
    state.normPending = false;
    --count;
  }
  if (count == 0) return;
  // Pairs are only walked past. The last one's first deviate is formed as
  // RNORM leaves it: pending after an odd count, spent but kept otherwise.
  PolarPoint last{};
  for (int pairs = (count + 1) / 2; pairs > 0; --pairs) last = polar_point(state, state.rnSeed);
  state.normSaved = last.x1 * polar_factor(last);
  state.normPending = count % 2 == 1;
}

}  // namespace numeric
