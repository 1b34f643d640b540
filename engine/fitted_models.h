// A sample's own whole-sample fits as values: what its regression printout shows.
#pragma once

#include <string>
#include <vector>

namespace engine {

// One listed column of a model: its estimate, standard error, t ratio and
// two-sided significance level, as the printout has them, in double (a
// single-precision fit's values held exactly); an aliased column is listed
// with aliased set and no numbers (NaN).
struct ModelTerm {
  std::string name;
  bool aliased = false;
  double coef = 0.0;
  double se = 0.0;
  double tratio = 0.0;
  double sig = 0.0;
};

struct FittedModel {
  std::vector<ModelTerm> terms;  // the design's columns in order
  double s2 = 0.0;
  double adjusted_r2 = 0.0;
};

// Both models of the sample itself: the unrestricted one on every column,
// the restricted one without the putative causing variables.
struct SampleModels {
  FittedModel unrestricted;
  FittedModel restricted;
};

}  // namespace engine
