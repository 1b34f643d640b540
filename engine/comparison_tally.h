// How many comparisons with the sample's own row the enclosures decided.
#pragma once

namespace engine {

// Comparisons of generated samples with the sample's own row, and how many
// of them the enclosures decided, by kind of statistic.
struct ComparisonTally {
  long split = 0;
  long split_decided = 0;
  long order = 0;
  long order_decided = 0;
  long mean = 0;
  long mean_decided = 0;
  long usual = 0;
  long usual_decided = 0;
};

}  // namespace engine
