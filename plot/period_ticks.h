// The periods the x axis labels: as many as fit without their labels touching.
#pragma once

#include <functional>
#include <vector>

namespace plot {

// Ticks from `first` to `last` every 1, 2 or 5 times a power of ten periods,
// starting at `first`: the smallest such step that gives at most 10 ticks
// and, at `pixels_per_period`, leaves room and a gap for the widest of their
// labels, period t's being `label_width(t)` pixels wide. Only the labels of
// the steps with few enough ticks are measured, so that the time goes with
// the ticks, not with the span.
std::vector<int> period_ticks(int first, int last, double pixels_per_period,
                              const std::function<double(int)>& label_width);

}  // namespace plot
