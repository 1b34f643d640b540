// What the certified comparisons of a generated sample keep of each split point.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/comparison_tally.h"
#include "engine/design_size.h"
#include "numeric/real_type.h"

namespace engine {

// The state of each split point and the bounds in Real of its F(tau),
// unsorted and sorted, with the tally of the comparisons decided. Only
// certified_comparisons.cc writes them, except that the comparison check
// moves the tally to the process's.
template <numeric::RealType Real>
struct CertifiedComparisonWorkOf {
  explicit CertifiedComparisonWorkOf(DesignSize size)
      : split_state(size.nsplit),
        low(size.nsplit),
        high(size.nsplit),
        sorted_low(size.nsplit),
        sorted_high(size.nsplit) {}

  std::vector<std::uint8_t> split_state;
  std::vector<Real> low, high, sorted_low, sorted_high;
  ComparisonTally tally;
};
using CertifiedComparisonWork = CertifiedComparisonWorkOf<float>;

}  // namespace engine
