// The storage of a sample's observations: y with pre-sample slots and a column-major x.
#pragma once

#include <cstddef>
#include <vector>

#include "numeric/dimensions.h"

namespace numeric {

// y holds kPreSampleSlots slots in front of observation 1 (the pre-sample
// values of generated samples); x is column-major with one row per
// observation, so its leading dimension is the number of rows. A window of
// rows first .. last is the view (y() + first - 1, x() + first - 1, ld()).
class SampleStorage {
 public:
  SampleStorage() = default;
  SampleStorage(int rows, int columns) { resize(rows, columns); }

  // Sizes the storage for `rows` observations of `columns` regressors, all zero.
  void resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    y_.assign(static_cast<std::size_t>(kPreSampleSlots + rows), 0.0);
    x_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0.0);
  }

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  std::ptrdiff_t ld() const { return rows_; }

  // y()[t - 1] is observation t; y()[-1] .. y()[-kPreSampleSlots] precede it.
  double* y() { return y_.data() + kPreSampleSlots; }
  const double* y() const { return y_.data() + kPreSampleSlots; }
  double* x() { return x_.data(); }
  const double* x() const { return x_.data(); }
  // Column j, counted from 1, observation 1 first.
  double* column(int j) { return x_.data() + (j - 1) * ld(); }
  const double* column(int j) const { return x_.data() + (j - 1) * ld(); }
  // Element (t, j), both counted from 1.
  double& x_at(int t, int j) { return column(j)[t - 1]; }
  double x_at(int t, int j) const { return column(j)[t - 1]; }

 private:
  int rows_ = 0;
  int columns_ = 0;
  std::vector<double> y_ = std::vector<double>(kPreSampleSlots, 0.0);
  std::vector<double> x_;
};

}  // namespace numeric
