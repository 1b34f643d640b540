// Labels spread apart: where none touch they stay, a crowd is centred on what it labels, and the edges hold.
#include "plot/label_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace plot {
namespace {

TEST(LabelPlacement, CrowdedLabelsMoveApartAsLittleAsTheyCan) {
  struct Case {
    std::vector<double> wanted;
    double low, high;
    std::vector<double> placed;
  };
  const Case cases[] = {
      {{10, 50, 30}, 0, 100, {10, 50, 30}},       // apart already
      {{50, 52}, 0, 100, {46, 56}},               // centred on their mean
      {{52, 50}, 0, 100, {56, 46}},               // in the order of their wanted places
      {{50, 50, 50}, 0, 100, {40, 50, 60}},
      {{0, 1, 2}, 0, 100, {0, 10, 20}},           // held at the low edge
      {{100, 99}, 0, 100, {100, 90}},             // and at the high one
      {{10, 15, 40, 44}, 0, 100, {7.5, 17.5, 37, 47}},
      {{30, 35, 40}, 0, 100, {25, 35, 45}},       // a chain merged into one cluster
      {{10, 19, 27}, 0, 100, {8.67, 18.67, 28.67}},
      {{5, 5, 5}, 0, 15, {0, 10, 20}},            // no room: the spacing holds past high
      {{}, 0, 100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wanted.size());
    const std::vector<double> placed = spread_labels(c.wanted, 10, c.low, c.high);
    ASSERT_EQ(placed.size(), c.placed.size());
    for (std::size_t i = 0; i < placed.size(); ++i) EXPECT_NEAR(placed[i], c.placed[i], 0.01) << i;
  }
}

}  // namespace
}  // namespace plot
