// The design a sample is tested on: its columns less those aliased in its whole-sample fit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/regression_design.h"
#include "numeric/dimensions.h"
#include "numeric/sample_storage.h"

namespace engine {

// A sample's design without the columns that are aliased in its
// unrestricted whole-sample fit (numeric/aliased_columns.h), which lm()
// drops too: every fit of the sample and of its generated samples uses the
// columns that are left. A design without aliased columns is tested as it
// is, on its own storage, so nothing of its arithmetic changes.
class TestedDesign {
 public:
  // Storage for designs of up to n observations and k columns.
  TestedDesign(int n, int k);

  // Marks the aliased columns of `given` from its whole-sample cross products.
  void reduce(const RegressionDesign& given);
  // The same from marks made elsewhere: aliased[j - 1] for column j.
  void reduce(const RegressionDesign& given, const std::uint8_t* aliased);

  const RegressionDesign& given() const { return given_; }
  const RegressionDesign& design() const { return tested_; }
  // Column j (1 .. numreg) of the given design.
  bool aliased(int j) const { return aliased_[static_cast<std::size_t>(j - 1)] != 0; }
  const std::uint8_t* aliased_marks() const { return aliased_.data(); }
  int aliased_count() const { return given_.numreg - tested_.numreg; }
  // Bit j - 1 for each aliased column j.
  std::uint64_t aliased_mask() const;

 private:
  void make_tested_design();

  RegressionDesign given_;
  RegressionDesign tested_;
  std::vector<std::uint8_t> aliased_;
  numeric::SampleStorage storage_;
  std::vector<std::string> names_;
  std::vector<std::int32_t> lag_of_;
  std::vector<double> start_;
};

}  // namespace engine
