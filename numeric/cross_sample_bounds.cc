// The whole sample's norms that every enclosure of a sample shares.
#include "numeric/cross_sample_bounds.h"

#include <cmath>

namespace numeric {

ColumnNorms whole_sample_norms(const double* xx, double yy, int k) {
  using namespace bounds;
  auto upper_root = [](double square) {
    return std::sqrt(square * (1.0 + kSumSlack) + kSquareFloor) * (1.0 + kOwnSlack);
  };
  ColumnNorms norms;
  norms.y = upper_root(yy);
  norms.inverse_y = 1.0 / norms.y;
  for (int j = 0; j < k; ++j) {
    norms.x[j] = upper_root(xx[j * kMaxColumns + j]);
    norms.inverse_x[j] = 1.0 / norms.x[j];
  }
  return norms;
}

}  // namespace numeric
