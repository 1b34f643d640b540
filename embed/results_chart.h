// quorvantelis-plot's chart of a test in memory.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "embed/test_outcome.h"

namespace embed {

// The SVG document quorvantelis-plot draws from the test's results table
// and periods file: `statistics` (empty: its default ones) under `title`
// (unset: its default title). Throws UserError of "quorvantelis-plot" for
// results it would refuse to draw.
std::string results_chart_svg(const TestOutcome& outcome,
                              const std::vector<std::string>& statistics,
                              const std::optional<std::string>& title);

}  // namespace embed
