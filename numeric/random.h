// The random number generators of the bootstrap: irand, UNIF and RNORM.
#pragma once

#include <cstdint>

namespace numeric {

// The generators' state, one for the whole run: seeded once, then only
// advanced, so every window and bootstrap sample continues one stream.
struct GeneratorState {
  std::int32_t rnSeed = 0;  // the seed word; negative makes UNIF re-seed
  std::int32_t rnLast = 0;
  std::int32_t rnTable[97] = {};
  std::int32_t rnModulus = 0;
  std::int32_t rnMultiplier = 0;
  std::int32_t rnIncrement = 0;
  std::int32_t uState1 = 0;
  std::int32_t uState2 = 0;
  std::int32_t uState3 = 0;
  float uTable[97] = {};
  bool normPending = false;
  float normSaved = 0.0f;
};

// Seeds all three generators from `seed` (1 .. 99999), including the one
// uniform and the one normal deviate drawn and discarded at start-up.
void seed_generators(GeneratorState& state, std::int32_t seed);

// A random integer in 1 .. n; n >= 1 (the product is formed in 64 bits, so any
// n up to the capacity of a sample is served).
std::int32_t irand(GeneratorState& state, std::int32_t n);

// A uniform deviate in [0, 1]; a negative seed word re-seeds and is set to 0.
float UNIF(GeneratorState& state, std::int32_t& seedWord);

// A standard normal deviate by the polar method; deviates come in pairs, the
// second returned by the next call without drawing. A pair of uniforms whose
// point lies on or outside the unit circle, or at its centre, is drawn again.
float RNORM(GeneratorState& state, std::int32_t& seedWord);

// The state `count` calls of irand would leave (with any n), without their results.
void skip_irand(GeneratorState& state, int count);

// The state `count` calls of RNORM(state, state.rnSeed) would leave, the
// pending deviate included, without the deviates that are not left pending.
void skip_normals(GeneratorState& state, int count);

}  // namespace numeric
