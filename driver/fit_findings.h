// What the samples' own fits showed over a run, told once at its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/regression_design.h"

namespace driver {

// Counts over the full sample (sample 0) and the windows (sample iw): exact
// fits, singular whole-sample fits, and split points at which a part's fit
// is singular. Never the
// bootstrap samples, whose fits repeat the design's.
class FitFindingsTally {
 public:
  void add(int sample, const engine::OwnFitFindings& findings);

  // One `quorvantelis: warning:` line per kind found.
  std::vector<std::string> warning_lines() const;

  // The counts as numbers, for a checkpoint, and back.
  std::vector<std::int64_t> to_numbers() const;
  // False when the numbers are not those of a tally.
  static bool from_numbers(const std::vector<std::int64_t>& numbers, FitFindingsTally& tally);

 private:
  std::int64_t exact_samples_ = 0;
  std::int64_t first_exact_sample_ = -1;
  std::int64_t singular_whole_samples_ = 0;
  std::int64_t first_singular_whole_sample_ = -1;
  std::int64_t singular_samples_ = 0;
  std::int64_t singular_splits_ = 0;
  std::int64_t first_singular_sample_ = -1;
  std::int64_t first_singular_tau_ = 0;
  std::int64_t first_singular_part_ = 0;
};

// "the full sample" or "window 7".
std::string sample_name(int sample);

}  // namespace driver
