// The random number generators of the bootstrap: irand, UNIF and RNORM.
#include "numeric/random.h"
#include "numeric/real_math.h"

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

// The scales of a table entry, s1 = 1/259200 and s2 = 1/134456, rounded to
// Real. They are reciprocals of the first two moduli, and their single values
// (3.8580247e-6 and 7.4373775e-6) are only those reciprocals rounded, so
// double precision takes the reciprocals rounded to double rather than
// carrying the single roundings' error into every uniform. In single
// precision rounding can make a table entry exactly 1; in double the largest
// entry, 1 - 1/(259200 * 134456) to within rounding, stays below 1.
template <RealType Real>
constexpr Real kS1 = static_cast<Real>(1) / static_cast<Real>(kM1);
template <RealType Real>
constexpr Real kS2 = static_cast<Real>(1) / static_cast<Real>(kM2);
static_assert(kS1<float> == 3.8580247e-6f && kS2<float> == 7.4373775e-6f);

// A table entry: the second congruence refines the first, the product formed
// first, then the sum, then the scaling, all in Real.
template <RealType Real>
Real table_entry(std::int32_t u1, std::int32_t u2) {
  constexpr Real s1 = kS1<Real>;
  constexpr Real s2 = kS2<Real>;
  return (static_cast<Real>(u1) + static_cast<Real>(u2) * s2) * s1;
}

// Builds UNIF's congruences and table from a negative seed word.
template <RealType Real>
void seed_uniform(GeneratorStateOf<Real>& s, std::int32_t seedWord) {
  std::int32_t t = (kC1 - seedWord) % kM1;
  t = (kA1 * t + kC1) % kM1;
  s.uState2 = t % kM2;
  t = (kA1 * t + kC1) % kM1;
  s.uState3 = t % kM3;
  for (Real& entry : s.uTable) {
    t = (kA1 * t + kC1) % kM1;
    s.uState2 = (kA2 * s.uState2 + kC2) % kM2;
    entry = table_entry<Real>(t, s.uState2);
  }
  s.uState1 = t;
}

}  // namespace

template <RealType Real>
void seed_generators(GeneratorStateOf<Real>& state, std::int32_t seed) {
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
  state.normSaved = 0;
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

bool is_seeded_congruence(const IntegerGeneratorState& s) {
  return s.rnModulus == kModulus && s.rnMultiplier == kMultiplier && s.rnIncrement == kIncrement;
}

// One step of irand: the table entry handed out, which the next step's
// index comes from too.
template <class Congruence>
std::int32_t next_table_value(IntegerGeneratorState& state, Congruence c) {
  // The last value picks the table entry (0 .. 96) that is handed out next.
  const std::int32_t j = (97 * state.rnLast) / c.modulus;
  state.rnLast = state.rnTable[j];
  state.rnSeed = (c.multiplier * state.rnSeed + c.increment) % c.modulus;
  state.rnTable[j] = state.rnSeed;
  return state.rnLast;
}

template <class Congruence>
std::int32_t irand_with(IntegerGeneratorState& state, std::int32_t n, Congruence c) {
  const std::int32_t value = next_table_value(state, c);
  // In 64 bits: n·rnLast passes 2^31 once n exceeds 3007.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(n) * value / c.modulus + 1);
}

template <class Congruence>
void skip_irand_with(IntegerGeneratorState& state, int count, Congruence c) {
  for (int i = 0; i < count; ++i) next_table_value(state, c);
}

}  // namespace

std::int32_t irand(IntegerGeneratorState& state, std::int32_t n) {
  if (is_seeded_congruence(state)) return irand_with(state, n, SeededCongruence{});
  return irand_with(state, n,
                    StateCongruence{state.rnModulus, state.rnMultiplier, state.rnIncrement});
}

void skip_irand(IntegerGeneratorState& state, int count) {
  if (is_seeded_congruence(state)) return skip_irand_with(state, count, SeededCongruence{});
  skip_irand_with(state, count,
                  StateCongruence{state.rnModulus, state.rnMultiplier, state.rnIncrement});
}

namespace {

// UNIF, as the polar method calls it: a function of this file, so that the
// compiler knows which registers a call keeps (an instantiation of the
// template UNIF could be replaced at link time).
template <RealType Real>
Real next_uniform(GeneratorStateOf<Real>& state, std::int32_t& seedWord) {
  if (seedWord < 0) {
    seed_uniform(state, seedWord);
    seedWord = 0;
  }
  state.uState1 = (kA1 * state.uState1 + kC1) % kM1;
  state.uState2 = (kA2 * state.uState2 + kC2) % kM2;
  state.uState3 = (kA3 * state.uState3 + kC3) % kM3;
  const std::int32_t j = (97 * state.uState3) / kM3;
  const Real result = state.uTable[j];
  state.uTable[j] = table_entry<Real>(state.uState1, state.uState2);
  return result;
}

}  // namespace

template <RealType Real>
Real UNIF(GeneratorStateOf<Real>& state, std::int32_t& seedWord) {
  return next_uniform(state, seedWord);
}

namespace {

// A point of the polar method strictly inside the unit circle: r >= 1 is
// rejected (a uniform of exactly 1 always gives such a pair), and so is the
// centre r = 0, whose logarithm would make both deviates NaN. The bounds 1
// and 0, and the 1 of (u - 1) + u, are exact in both precisions and are the
// same numbers in each: only the roundings of the arithmetic differ.
template <RealType Real>
struct PolarPoint {
  Real x1, x2, r;
};

template <RealType Real>
PolarPoint<Real> polar_point(GeneratorStateOf<Real>& state, std::int32_t& seedWord) {
  constexpr Real kOne = 1;
  PolarPoint<Real> p;
  do {
    const Real u1 = next_uniform(state, seedWord);
    p.x1 = (u1 - kOne) + u1;
    const Real u2 = next_uniform(state, seedWord);
    p.x2 = (u2 - kOne) + u2;
    p.r = p.x1 * p.x1 + p.x2 * p.x2;
  } while (!(p.r < kOne) || p.r == 0);
  return p;
}

// sqrt(-2 ln r / r), with the logarithm and root of Real's precision.
template <RealType Real>
Real polar_factor(const PolarPoint<Real>& p) {
  const Real logR = real_log(p.r);
  return std::sqrt((logR + logR) / (0 - p.r));
}

}  // namespace

template <RealType Real>
Real RNORM(GeneratorStateOf<Real>& state, std::int32_t& seedWord) {
  if (state.normPending) {
    state.normPending = false;
    return state.normSaved;
  }
  const PolarPoint<Real> p = polar_point(state, seedWord);
  const Real f = polar_factor(p);
  state.normSaved = p.x1 * f;
  state.normPending = true;
  return p.x2 * f;
}

template <RealType Real>
void skip_normals(GeneratorStateOf<Real>& state, int count) {
  if (count > 0 && state.normPending) {
    state.normPending = false;
    --count;
  }
  if (count == 0) return;
  // Pairs are only walked past. The last one's first deviate is formed as
  // RNORM leaves it: pending after an odd count, spent but kept otherwise.
  PolarPoint<Real> last{};
  for (int pairs = (count + 1) / 2; pairs > 0; --pairs) last = polar_point(state, state.rnSeed);
  state.normSaved = last.x1 * polar_factor(last);
  state.normPending = count % 2 == 1;
}

// Each generator of real deviates in both precisions.
#define QUORVANTELIS_GENERATORS(Real)                                   \
  template void seed_generators(GeneratorStateOf<Real>&, std::int32_t); \
  template Real UNIF(GeneratorStateOf<Real>&, std::int32_t&);           \
  template Real RNORM(GeneratorStateOf<Real>&, std::int32_t&);          \
  template void skip_normals(GeneratorStateOf<Real>&, int);
QUORVANTELIS_GENERATORS(float)
QUORVANTELIS_GENERATORS(double)
#undef QUORVANTELIS_GENERATORS

}  // namespace numeric
