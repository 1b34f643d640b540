// The two precisions the numerical routines are built for: single, in which
// the program's results have always been computed, and double.
#pragma once

#include <concepts>
#include <type_traits>

namespace numeric {

template <typename Real>
concept RealType = std::same_as<Real, float> || std::same_as<Real, double>;

// The precision a run computes in, as its options name it: single (the
// default, whose results match the stored outputs of earlier runs) or double.
enum class Precision { kSingle, kDouble };

// The real type of `precision`'s arithmetic.
template <Precision precision>
using RealOf = std::conditional_t<precision == Precision::kSingle, float, double>;

}  // namespace numeric
