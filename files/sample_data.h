// The observations of a run as read from the data file.
#pragma once

#include <array>
#include <string>

#include "numeric/dimensions.h"
#include "numeric/sample_storage.h"

namespace files {

// Names are always exactly this long, padded with blanks on the right.
inline constexpr std::size_t kNameLength = 8;

// The sample: names, dependent variable and regressor columns, zero where the
// file filled nothing. Observations past the storage's rows read as zero,
// which is what a listing of more rows than the sample shows.
struct SampleData {
  // varname[0] names the dependent variable, varname[j] regressor column j.
  std::array<std::string, numeric::kMaxColumns> varname;
  numeric::SampleStorage storage;

  explicit SampleData(int rows = numeric::kMaxObservations, int columns = numeric::kMaxColumns)
      : storage(rows, columns) {
    varname.fill(std::string(kNameLength, ' '));
  }

  // y()[t - 1] is observation t.
  double* y() { return storage.y(); }
  const double* y() const { return storage.y(); }
  // x_at(t, j), both counted from 1.
  double& x_at(int t, int j) { return storage.x_at(t, j); }
  double x_at(int t, int j) const { return storage.x_at(t, j); }
  // Observation t of y and of column j, zero past the stored rows and columns.
  double y_or_zero(int t) const { return t <= storage.rows() ? y()[t - 1] : 0.0; }
  double x_or_zero(int t, int j) const {
    return t <= storage.rows() && j <= storage.columns() ? x_at(t, j) : 0.0;
  }
};

}  // namespace files
