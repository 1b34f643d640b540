// The random number generators of the bootstrap: irand, UNIF and RNORM.
#pragma once

#include <cstdint>

#include "numeric/real_type.h"

namespace numeric {

// The integer generator's part of the state. It holds no real number, so
// irand draws the same integers whichever precision the deviates are in.
struct IntegerGeneratorState {
  std::int32_t rnSeed = 0;  // the seed word; negative makes UNIF re-seed
  std::int32_t rnLast = 0;
  std::int32_t rnTable[97] = {};
  std::int32_t rnModulus = 0;
  std::int32_t rnMultiplier = 0;
  std::int32_t rnIncrement = 0;
};

// The generators' state, one for the whole run: seeded once, then only
// advanced, so every window and bootstrap sample continues one stream. UNIF's
// congruences are integers too; its table and the waiting normal deviate are
// in Real, the precision of the run.
template <RealType Real>
struct GeneratorStateOf : IntegerGeneratorState {
  std::int32_t uState1 = 0;
  std::int32_t uState2 = 0;
  std::int32_t uState3 = 0;
  Real uTable[97] = {};
  bool normPending = false;
  Real normSaved = 0;
};
using GeneratorState = GeneratorStateOf<float>;

// Seeds all three generators from `seed` (1 .. 99999), including the one
// uniform and the one normal deviate drawn and discarded at start-up. The
// integer words are the same in both precisions.
template <RealType Real>
void seed_generators(GeneratorStateOf<Real>& state, std::int32_t seed);

// A random integer in 1 .. n; n >= 1 (the product is formed in 64 bits, so any
// n up to the capacity of a sample is served).
std::int32_t irand(IntegerGeneratorState& state, std::int32_t n);

// A uniform deviate in [0, 1], in Real; a negative seed word re-seeds and is
// set to 0. Which table entry is returned depends on the integer congruences
// alone, so both precisions return the same entry, formed from the same two
// integers and rounded differently. In single precision the entry can be
// exactly 1; in double it stays below 1.
template <RealType Real>
Real UNIF(GeneratorStateOf<Real>& state, std::int32_t& seedWord);

// A standard normal deviate by the polar method, in Real; deviates come in
// pairs, the second returned by the next call without drawing. A pair of
// uniforms whose point lies on or outside the unit circle, or at its centre,
// is drawn again.
template <RealType Real>
Real RNORM(GeneratorStateOf<Real>& state, std::int32_t& seedWord);

// The state `count` calls of irand would leave (with any n), without their results.
void skip_irand(IntegerGeneratorState& state, int count);

// The state `count` calls of RNORM(state, state.rnSeed) would leave, the
// pending deviate included, without the deviates that are not left pending.
template <RealType Real>
void skip_normals(GeneratorStateOf<Real>& state, int count);

}  // namespace numeric
