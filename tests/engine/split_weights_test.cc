// The weights of the split points in either precision.
#include "engine/split_weights.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/engine_test_support.h"
#include "support/precisions.h"

namespace engine {
namespace {

using test_support::real_bits;

using ::test_support::PrecisionName;
using ::test_support::Precisions;

template <class Real>
class SplitWeightsTest : public testing::Test {};
TYPED_TEST_SUITE(SplitWeightsTest, Precisions, PrecisionName);

struct Interval {
  std::int32_t taumin, taumax;
};

// Each split point of the interval gets 1 over the count in Real, 1/69 of
// double precision in a double run rather than single's 1/69 widened; the
// entries outside the interval are left as they were.
TYPED_TEST(SplitWeightsTest, EachSplitPointGetsOneOverTheCount) {
  using Real = TypeParam;
  const Interval intervals[] = {
      {16, 84},   // 69 split points
      {7, 7},     // one, whose weight is exactly 1
      {2, 4},     // 1/3
      {1, 4000},  // every split point a sample can have
  };
  constexpr Real kUntouched = -2;
  for (const Interval& c : intervals) {
    SCOPED_TRACE(testing::Message() << "tau " << c.taumin << " .. " << c.taumax);
    std::vector<Real> weight(static_cast<std::size_t>(c.taumax) + 2, kUntouched);
    fill_split_weights<Real>(c.taumin, c.taumax, weight);
    const Real expected = Real{1} / static_cast<Real>(c.taumax - c.taumin + 1);
    Real sum = 0;
    for (std::int32_t tau = 0; tau < static_cast<std::int32_t>(weight.size()); ++tau) {
      if (tau < c.taumin || tau > c.taumax) {
        ASSERT_EQ(weight[tau], kUntouched) << "tau " << tau;
      } else {
        ASSERT_EQ(real_bits(weight[tau]), real_bits(expected)) << "tau " << tau;
        sum += weight[tau];
      }
    }
    const double count = c.taumax - c.taumin + 1;
    EXPECT_NEAR(sum, 1.0, count * static_cast<double>(std::numeric_limits<Real>::epsilon()));
  }
}

}  // namespace
}  // namespace engine
