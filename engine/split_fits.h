// The coefficients of the fits of every first and second part of one sample's splits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/design_size.h"
#include "engine/regression_design.h"
#include "numeric/real_type.h"

namespace engine {

// The fits solved from the running cross products: the
// coefficients in Real of both models of every part, `stride` values a fit, and
// whether a part's fits have an aliased column. The fit accumulation writes
// them; everything after it reads them.
template <numeric::RealType Real>
class SplitFitsOf {
 public:
  explicit SplitFitsOf(DesignSize size);

  // Coefficients of the fits on observations 1 .. t (the first parts of the
  // splits, the estimation windows of the forecasts and, at t = n, the whole
  // sample), and of the fits on tau + 1 .. n, the second parts.
  Real* prefix_u(int t) { return prefix_u_.data() + t * stride_; }
  Real* prefix_r(int t) { return prefix_r_.data() + t * stride_; }
  Real* suffix_u(const TestScheme& s, int tau) {
    return suffix_u_.data() + (tau - s.taumin) * stride_;
  }
  Real* suffix_r(const TestScheme& s, int tau) {
    return suffix_r_.data() + (tau - s.taumin) * stride_;
  }
  int stride() const { return stride_; }
  // Whether those fits have an aliased column (either model: the restricted
  // model's columns come first, so its aliased columns are the unrestricted
  // model's too).
  std::uint8_t& prefix_aliased(int t) { return prefix_aliased_[static_cast<std::size_t>(t)]; }
  std::uint8_t& suffix_aliased(const TestScheme& s, int tau) {
    return suffix_aliased_[static_cast<std::size_t>(tau - s.taumin)];
  }
  // F(tau) is formed where neither part's fits have an aliased column.
  bool split_formed(const TestScheme& s, int tau) const {
    return prefix_aliased_[static_cast<std::size_t>(tau)] == 0 &&
           suffix_aliased_[static_cast<std::size_t>(tau - s.taumin)] == 0;
  }

 private:
  int stride_;
  std::vector<Real> prefix_u_, prefix_r_, suffix_u_, suffix_r_;
  std::vector<std::uint8_t> prefix_aliased_, suffix_aliased_;
};
using SplitFits = SplitFitsOf<float>;

}  // namespace engine
