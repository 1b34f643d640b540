// Storage of the fits of one sample's parts, cut to the largest design.
#include "engine/split_fits.h"

namespace engine {

template <numeric::RealType Real>
SplitFitsOf<Real>::SplitFitsOf(DesignSize size)
    : stride_(size.k),
      prefix_u_(static_cast<std::size_t>((size.n + 1) * size.k)),
      prefix_r_(static_cast<std::size_t>((size.n + 1) * size.k)),
      suffix_u_(static_cast<std::size_t>(size.nsplit * size.k)),
      suffix_r_(static_cast<std::size_t>(size.nsplit * size.k)),
      prefix_aliased_(static_cast<std::size_t>(size.n + 1)),
      suffix_aliased_(static_cast<std::size_t>(size.nsplit)) {}

template class SplitFitsOf<float>;
template class SplitFitsOf<double>;

}  // namespace engine
