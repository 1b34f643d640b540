// A sample's own whole-sample fits as values: what its regression printout shows.
#pragma once

#include <string>
#include <vector>

namespace engine {

// One listed column of a model: its estimate, standard error, t ratio and
// two-sided significance level, as the printout has them; an aliased column
// is listed with aliased set and no numbers (NaN).
struct ModelTerm {
  std::string name;
  bool aliased = false;
  float coef = 0.0f;
  float se = 0.0f;
  float tratio = 0.0f;
  float sig = 0.0f;
};

struct FittedModel {
  std::vector<ModelTerm> terms;  // the design's columns in order
  float s2 = 0.0f;
  float adjusted_r2 = 0.0f;
};

// Both models of the sample itself: the unrestricted one on every column,
// the restricted one without the putative causing variables.
struct SampleModels {
  FittedModel unrestricted;
  FittedModel restricted;
};

}  // namespace engine
