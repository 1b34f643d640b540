// The x axis's ticks: a 1-2-5 step from the first period, wide enough for the labels, ten at most.
#include "plot/period_ticks.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace plot {
namespace {

TEST(PeriodTicks, StepLeavesRoomForEachLabel) {
  struct Case {
    int first, last;
    double pixels_per_period, label_width;
    std::vector<int> ticks;
  };
  const Case cases[] = {
      {40, 52, 30, 26, {40, 42, 44, 46, 48, 50, 52}},  // 26 px and a gap need two periods
      {40, 45, 100, 26, {40, 41, 42, 43, 44, 45}},
      {1, 400, 1.4, 40, {1, 51, 101, 151, 201, 251, 301, 351}},
      {1, 1000, 100, 10, {1, 101, 201, 301, 401, 501, 601, 701, 801, 901}},  // ten at most
      {7, 7, 0, 30, {7}},
      {3, 4, 10, 60, {3}},  // no room for two labels
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    const std::vector<int> ticks =
        period_ticks(c.first, c.last, c.pixels_per_period, [&](int) { return c.label_width; });
    EXPECT_EQ(ticks, c.ticks);
  }
}

// Only the labels of the ticks are measured, whatever the span: an axis up to
// the largest period is drawn at once, and counted without overflow.
TEST(PeriodTicks, AxisUpToTheLargestPeriodMeasuresOnlyItsTicks) {
  struct Case {
    int first, last;
    double pixels_per_period;
    std::vector<int> ticks;
  };
  const Case cases[] = {
      {2147483600, INT_MAX, 10, {2147483600, 2147483610, 2147483620, 2147483630, 2147483640}},
      {1, INT_MAX, 540.0 / (INT_MAX - 1), {1, 500000001, 1000000001, 1500000001, 2000000001}},
      {INT_MAX, INT_MAX, 0, {INT_MAX}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    int measured = 0;
    // A digit is about 6.6 pixels wide in the axis's type.
    const auto label_width = [&](int period) {
      ++measured;
      return 6.6 * static_cast<double>(std::to_string(period).size());
    };
    EXPECT_EQ(period_ticks(c.first, c.last, c.pixels_per_period, label_width), c.ticks);
    EXPECT_LE(measured, 30);  // the ten ticks of a few steps at most
  }
}

}  // namespace
}  // namespace plot
