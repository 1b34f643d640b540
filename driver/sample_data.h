// The observations of a run as read from the data file.
#pragma once

#include <array>
#include <string>

#include "numeric/dimensions.h"
#include "numeric/sample_storage.h"

namespace driver {

// Names are always exactly this long, padded with blanks on the right.
inline constexpr std::size_t kNameLength = 8;

// The sample: names, dependent variable and regressor columns, the storage
// sized to the program's capacities and zero where the file filled nothing.
struct SampleData {
  // varname[0] names the dependent variable, varname[j] regressor column j.
  std::array<std::string, numeric::kMaxColumns> varname;
  numeric::SampleStorage storage{numeric::kMaxObservations, numeric::kMaxColumns};

  SampleData() { varname.fill(std::string(kNameLength, ' ')); }

  // y()[t - 1] is observation t.
  double* y() { return storage.y(); }
  const double* y() const { return storage.y(); }
  // x_at(t, j), both counted from 1.
  double& x_at(int t, int j) { return storage.x_at(t, j); }
  double x_at(int t, int j) const { return storage.x_at(t, j); }
};

}  // namespace driver
