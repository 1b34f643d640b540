// Tests of the index heap sort and the interpolated quantiles.
#include "numeric/order_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace numeric {
namespace {

struct Sorted {
  std::vector<std::int32_t> indx;
  std::vector<float> quant;
};

Sorted sort_values(const std::vector<float>& arr, const std::vector<float>& prob) {
  Sorted out{std::vector<std::int32_t>(arr.size()), std::vector<float>(prob.size())};
  SORT(out.indx.data(), arr.data(), static_cast<std::int32_t>(arr.size()),
       static_cast<std::int32_t>(prob.size()), prob.data(), out.quant.data());
  return out;
}

TEST(QuantileProbabilitiesTest, AreTheNearestSinglesToTheTwentieths) {
  for (int k = 0; k < kNumQuantiles; ++k) {
    const std::string decimal = std::to_string(k * 5) + "e-2";
    EXPECT_EQ(kQuantileProbabilities[k], std::strtof(decimal.c_str(), nullptr)) << k;
  }
}

struct OrderCase {
  std::vector<float> arr;
  std::vector<std::int32_t> indx;
};

TEST(SortTest, IndexPermutationIncludingTies) {
  // Equal values end up where this heap sort leaves them; the ties below
  // pin both strict comparisons of the sift-down.
  const OrderCase cases[] = {
      {{3.0f, 1.0f, 2.0f}, {2, 3, 1}},
      {{2.0f, 2.0f, 2.0f}, {2, 3, 1}},
      {{5.0f, 5.0f, 1.0f, 5.0f}, {3, 2, 4, 1}},
      {{1.0f, 2.0f, 2.0f}, {1, 3, 2}},
      {{1.0f, 1.0f, 2.0f, 2.0f}, {1, 2, 3, 4}},
      {{1.0f, 2.0f}, {1, 2}},
      {{2.0f, 1.0f}, {2, 1}},
  };
  for (const OrderCase& c : cases) {
    EXPECT_EQ(sort_values(c.arr, {}).indx, c.indx) << "n = " << c.arr.size();
  }
}

TEST(SortTest, RandomArraysAreOrderedThroughAPermutationAndLeftInPlace) {
  std::mt19937 engine(20240611);
  std::uniform_int_distribution<int> value(-50, 50);  // small range: many ties
  for (int n : {2, 3, 7, 64, 101, 1000}) {
    std::vector<float> arr(static_cast<std::size_t>(n));
    for (float& v : arr) v = static_cast<float>(value(engine)) * 0.25f;
    const std::vector<float> original = arr;
    const Sorted s = sort_values(arr, {});
    EXPECT_EQ(arr, original);
    std::vector<std::int32_t> numbers = s.indx;
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::int32_t> one_to_n(numbers.size());
    std::iota(one_to_n.begin(), one_to_n.end(), 1);
    ASSERT_EQ(numbers, one_to_n) << "n = " << n;
    for (int k = 1; k < n; ++k) {
      EXPECT_LE(arr[s.indx[k - 1] - 1], arr[s.indx[k] - 1]) << "n = " << n << ", k = " << k;
    }
  }
}

TEST(SortTest, QuantilesAtTheTwentyOneLevelsFallOnOrderStatistics) {
  // With n = 39 the position p·40 is exactly 2k at level k, so the quantile
  // is the (2k)-th smallest value; values are 10 times their rank.
  std::vector<float> arr(39);
  for (int r = 1; r <= 39; ++r) {
    arr[static_cast<std::size_t>((r * 17) % 39)] = 10.0f * static_cast<float>(r);
  }
  const std::vector<float> prob(kQuantileProbabilities, kQuantileProbabilities + kNumQuantiles);
  const Sorted s = sort_values(arr, prob);
  EXPECT_EQ(s.quant[0], 10.0f);
  for (int k = 1; k < 20; ++k) {
    EXPECT_EQ(s.quant[k], 20.0f * static_cast<float>(k)) << "level " << k;
  }
  EXPECT_EQ(s.quant[20], 390.0f);
}

struct QuantileCase {
  const char* what;
  std::vector<float> arr;
  float p;
  float quant;
};

TEST(SortTest, InterpolatedQuantiles) {
  const QuantileCase cases[] = {
      {"median of three, position 2", {3.0f, 1.0f, 2.0f}, 0.5f, 2.0f},
      {"minimum of three", {3.0f, 1.0f, 2.0f}, 0.0f, 1.0f},
      {"maximum of three", {3.0f, 1.0f, 2.0f}, 1.0f, 3.0f},
      // 0.25·8 + 0.75·4 at position 1.25.
      {"n = 4, p = 0.25", {16.0f, 8.0f, 32.0f, 4.0f}, 0.25f, 5.0f},
      // Position 4.75 is beyond n: the maximum interpolated with itself.
      {"n = 4, p = 0.95", {16.0f, 8.0f, 0.3f, 4.0f}, 0.95f, 16.0f},
      {"n = 4, p = 0.95, fraction", {0.1f, 0.7f, 0.3f, 1.1f}, 0.95f, 1.1f},
      // Position 1.75: 1.1f·0.75 + 0.25·0.2f with each product and the sum
      // rounded to single is one unit above 0.875 (checked in exact rational
      // arithmetic, rounding to single after each step); the exact
      // interpolation would round to 0.875.
      {"n = 4, p = 0.35", {1.1f, 3.0f, 0.2f, 5.0f}, 0.35f, std::nextafter(0.875f, 1.0f)},
      // Position 0.5·3 = 1.5 mixes the two smallest equally.
      {"n = 2, p = 0.5", {6.0f, 2.0f}, 0.5f, 4.0f},
      // Position 0.05·3 = 0.15 is below 1: both neighbours are the minimum.
      {"n = 2, p = 0.05", {6.0f, 2.0f}, 0.05f, 2.0f},
  };
  for (const QuantileCase& c : cases) {
    EXPECT_EQ(sort_values(c.arr, {c.p}).quant[0], c.quant) << c.what;
  }
}

TEST(SortTest, FivePercentPointOfNineteenIsTheMinimum) {
  // 0.05f·20 rounds to exactly 1 in single precision, so no share of the
  // second smallest enters; with a minimum of 0 even a share of 1.5e-8 (the
  // position formed in double) would show.
  std::vector<float> arr(19);
  for (int r = 0; r < 19; ++r) arr[static_cast<std::size_t>(18 - r)] = 0.1f * static_cast<float>(r);
  EXPECT_EQ(sort_values(arr, {0.05f}).quant[0], 0.0f);
}

TEST(SortTest, SingleValueIsEveryQuantileAndIndexIsUntouched) {
  const float arr[1] = {-2.5f};
  std::int32_t indx[1] = {-7};
  float quant[kNumQuantiles];
  SORT(indx, arr, 1, kNumQuantiles, kQuantileProbabilities, quant);
  EXPECT_EQ(indx[0], -7);
  for (float q : quant) EXPECT_EQ(q, -2.5f);
}

struct OrderStatisticsCase {
  const char* what;
  std::vector<float> arr;
};

// The quantiles depend only on the sorted values, so the fast path must give
// SORT's bits whatever order equal values end up in.
TEST(OrderStatisticsTest, EqualSortsQuantilesBitForBit) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> random(157);
  std::mt19937 engine(7);
  std::uniform_int_distribution<int> value(-40, 40);
  for (float& v : random) v = static_cast<float>(value(engine)) * 0.37f;
  std::vector<float> rounding(23);
  for (std::size_t i = 0; i < rounding.size(); ++i) {
    rounding[i] = 1.0f / static_cast<float>(3 + (i * 7) % 23);
  }
  const OrderStatisticsCase cases[] = {
      {"one value", {-2.5f}},
      {"one NaN", {kNaN}},
      {"two values", {6.0f, 2.0f}},
      {"two equal values", {0.1f, 0.1f}},
      {"ties", {5.0f, 5.0f, 1.0f, 5.0f, 1.0f, 5.0f}},
      // One sign of zero a case: the two sorts may leave -0 and +0, which
      // compare equal, in either order (no F statistic is -0).
      {"negative values and zeros", {-3.5f, 0.0f, -1.25f, -7.0f, 0.0f}},
      {"negative values and negative zeros", {-3.5f, -0.0f, -1.25f, -7.0f, -0.0f, 2.0f}},
      {"infinities", {kInf, -1.0f, 2.0f, -kInf, 0.5f, kInf}},
      {"a NaN among the values", {3.0f, kNaN, 1.0f, 2.0f, 0.5f}},
      {"NaN first", {kNaN, 3.0f, 1.0f, 2.0f}},
      {"fractions that round in the interpolation", rounding},
      {"157 values with many ties", random},
  };
  for (const OrderStatisticsCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto n = static_cast<std::int32_t>(c.arr.size());
    const std::vector<float> prob(kQuantileProbabilities, kQuantileProbabilities + kNumQuantiles);
    const Sorted expected = sort_values(c.arr, prob);
    std::vector<float> sorted(c.arr.size(), -99.0f);
    std::vector<std::int32_t> indx(c.arr.size(), -1);
    float quant[kNumQuantiles];
    const std::vector<float> original = c.arr;
    order_statistics(c.arr.data(), n, sorted.data(), indx.data(), quant);
    EXPECT_EQ(std::memcmp(c.arr.data(), original.data(), c.arr.size() * sizeof(float)), 0);
    for (int k = 0; k < kNumQuantiles; ++k) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(quant[k]),
                std::bit_cast<std::uint32_t>(expected.quant[static_cast<std::size_t>(k)]))
          << "level " << k << ": " << quant[k] << " vs " << expected.quant[static_cast<std::size_t>(k)];
    }
  }
}

}  // namespace
}  // namespace numeric
