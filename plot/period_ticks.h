// The periods the x axis labels: as many as fit without their labels touching.
#pragma once

#include <vector>

namespace plot {

// Ticks from `first` to `last` every 1, 2 or 5 times a power of ten periods,
// starting at `first`: the smallest such step that leaves `label_width`
// pixels and a gap for each label at `pixels_per_period`, and at most 10
// ticks.
std::vector<int> period_ticks(int first, int last, double pixels_per_period, double label_width);

}  // namespace plot
