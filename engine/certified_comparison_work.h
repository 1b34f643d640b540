// What the certified comparisons of a generated sample keep of each split point.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/comparison_tally.h"
#include "engine/design_size.h"

namespace engine {

// The state of each split point and the single bounds of its F(tau),
// unsorted and sorted, with the tally of the comparisons decided. Only
// certified_comparisons.cc writes them, except that the comparison check
// moves the tally to the process's.
struct CertifiedComparisonWork {
  explicit CertifiedComparisonWork(DesignSize size)
      : split_state(size.nsplit),
        low(size.nsplit),
        high(size.nsplit),
        sorted_low(size.nsplit),
        sorted_high(size.nsplit) {}

  std::vector<std::uint8_t> split_state;
  std::vector<float> low, high, sorted_low, sorted_high;
  ComparisonTally tally;
};

}  // namespace engine
