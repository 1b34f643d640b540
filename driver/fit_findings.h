// What the samples' own fits showed over a run, told once at its end.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/regression_design.h"

namespace driver {

// Counts over the full sample (sample 0) and the windows (sample iw): exact
// fits, columns aliased in the whole-sample fit, samples without a causing
// column left, and split points and MSE-F horizons whose fits have a further
// aliased column. Never the bootstrap samples.
class FitFindingsTally {
 public:
  void add(int sample, const engine::OwnFitFindings& findings);
  // One `quorvantelis: warning:` line per kind found; `names` are the data
  // file's, [0] the dependent variable's and [j] column j's.
  std::vector<std::string> warning_lines(std::span<const std::string> names) const;
  // The counts as numbers, for a checkpoint, and back.
  std::vector<std::int64_t> to_numbers() const;
  // False when the numbers are not those of a tally.
  static bool from_numbers(const std::vector<std::int64_t>& numbers, FitFindingsTally& tally);

 private:
  // Samples of one kind: how many, the first, and how many things in them.
  struct Kind {
    std::int64_t samples = 0;
    std::int64_t first = -1;
    std::int64_t things = 0;
    void add(int sample, std::int64_t count);
  };

  Kind exact_;
  Kind aliased_;
  std::uint64_t aliased_columns_ = 0;  // every column aliased in some sample
  Kind no_cause_;
  Kind unformed_splits_;
  std::int64_t first_unformed_tau_ = 0;
  std::int64_t first_unformed_part_ = 0;
  Kind unformed_horizons_;
};

// The names of the columns of bit mask `columns` (bit j - 1 for column j),
// blank-separated, each without its padding; names[j] is column j's.
std::string aliased_column_names(std::uint64_t columns, std::span<const std::string> names);

// "the full sample" or "window 7".
std::string sample_name(int sample);

}  // namespace driver
