// The two precisions as a list of types, for tests that run in both.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace test_support {

using Precisions = testing::Types<float, double>;

// Names the typed tests' cases Single and Double.
struct PrecisionName {
  template <class Real>
  static std::string GetName(int) {
    return std::is_same_v<Real, float> ? "Single" : "Double";
  }
};

}  // namespace test_support
