// The weights of the split points in the mean of F(tau).
#pragma once

#include <cstdint>
#include <span>

namespace engine {

// weight[tau] = 1 over the single-precision count of the split points, for
// tau = taumin .. taumax; weight holds at least taumax + 1 entries.
inline void fill_split_weights(std::int32_t taumin, std::int32_t taumax, std::span<float> weight) {
  // Counted as a sum of ones in single precision.
  float count = 0.0f;
  for (std::int32_t tau = taumin; tau <= taumax; ++tau) count += 1.0f;
  for (std::int32_t tau = taumin; tau <= taumax; ++tau) {
    weight[static_cast<std::size_t>(tau)] = 1.0f / count;
  }
}

}  // namespace engine
