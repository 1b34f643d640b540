// Labels set beside their points, moved apart along one axis until none overlap.
#pragma once

#include <vector>

namespace plot {

// The positions for labels that want to stand at `wanted` (any order), each
// `spacing` from the next, all within `low` to `high`: each label as near its
// wanted place as the others allow, the labels keeping the order of their
// wanted places. When `spacing` times the count does not fit between `low`
// and `high` the labels keep the spacing and run past `high`.
std::vector<double> spread_labels(const std::vector<double>& wanted, double spacing, double low,
                                  double high);

}  // namespace plot
