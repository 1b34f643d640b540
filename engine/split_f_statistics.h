// F(tau) of one sample's split points, and the buffers of their order statistics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/design_size.h"
#include "numeric/kernels.h"
#include "numeric/real_type.h"

namespace engine {

// The split points whose F(tau) split_statistics computes, F(tau) of every
// split point, and what the order statistics sort them in. split_stats.cc
// fills them; the certified comparisons list the split points they need
// exactly in exact_taus and read split_f.
template <numeric::RealType Real>
struct SplitFStatisticsOf {
  explicit SplitFStatisticsOf(DesignSize size)
      : split_f(size.nsplit), sorted(size.nsplit), formed_f(size.nsplit), order(size.nsplit) {
    exact_taus.reserve(static_cast<std::size_t>(size.nsplit));
  }

  std::vector<std::int32_t> exact_taus;
  // The coefficients of a group of split points, for split_statistics on
  // the thread that owns the workspace.
  numeric::SplitLaneCoefficients group = {};
  std::vector<Real> split_f, sorted, formed_f;
  std::vector<std::int32_t> order;
  int formed = 0;  // split points at which F(tau) is formed, as listed last
};
using SplitFStatistics = SplitFStatisticsOf<float>;

}  // namespace engine
