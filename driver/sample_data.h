// The observations of a run as read from the data file.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "numeric/dimensions.h"

namespace driver {

// Names are always exactly this long, padded with blanks on the right.
inline constexpr std::size_t kNameLength = 8;

// The sample: names, dependent variable and regressor columns, all storage
// sized to the program's capacities and zero where the file filled nothing.
struct SampleData {
  // varname[0] names the dependent variable, varname[j] regressor column j.
  std::array<std::string, numeric::kMaxColumns> varname;
  // kPreSampleSlots zeros, then observations 1 .. kMaxObservations.
  std::vector<double> yStorage =
      std::vector<double>(numeric::kPreSampleSlots + numeric::kMaxObservations, 0.0);
  // Column-major, leading dimension kLeadingDimension.
  std::vector<double> x =
      std::vector<double>(numeric::kMaxObservations * numeric::kMaxColumns, 0.0);

  SampleData() { varname.fill(std::string(kNameLength, ' ')); }

  // y()[t - 1] is observation t; y()[-1] .. y()[-kPreSampleSlots] precede it.
  double* y() { return yStorage.data() + numeric::kPreSampleSlots; }
  const double* y() const { return yStorage.data() + numeric::kPreSampleSlots; }
  // Column j (from 1) of x, observation 1 first.
  double* column(int j) { return x.data() + (j - 1) * numeric::kLeadingDimension; }
  const double* column(int j) const { return x.data() + (j - 1) * numeric::kLeadingDimension; }
  // x_at(t, j), both counted from 1.
  double& x_at(int t, int j) { return x[static_cast<std::size_t>((j - 1) * numeric::kLeadingDimension + (t - 1))]; }
  double x_at(int t, int j) const { return x[static_cast<std::size_t>((j - 1) * numeric::kLeadingDimension + (t - 1))]; }
};

}  // namespace driver
