// The weights of the split points in the mean of F(tau).
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

#include "numeric/real_type.h"

namespace engine {

// weight[tau] = 1 over the count of the split points, in Real, for tau =
// taumin .. taumax; weight holds at least taumax + 1 entries. Real is named by
// the caller (single unless named), so that any container of it converts.
template <numeric::RealType Real = float>
inline void fill_split_weights(std::int32_t taumin, std::int32_t taumax,
                               std::type_identity_t<std::span<Real>> weight) {
  // Counted as a sum of ones in Real.
  Real count = 0;
  for (std::int32_t tau = taumin; tau <= taumax; ++tau) count += Real{1};
  for (std::int32_t tau = taumin; tau <= taumax; ++tau) {
    weight[static_cast<std::size_t>(tau)] = Real{1} / count;
  }
}

}  // namespace engine
