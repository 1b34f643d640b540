// The two precisions the numerical routines are built for: single, in which
// the program's results have always been computed, and double.
#pragma once

#include <concepts>

namespace numeric {

template <typename Real>
concept RealType = std::same_as<Real, float> || std::same_as<Real, double>;

}  // namespace numeric
