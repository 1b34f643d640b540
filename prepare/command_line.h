// The command line of quorvantelis-prepare.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "numeric/real_type.h"
#include "prepare/lag_criterion.h"
#include "prepare/option_reading.h"
#include "prepare/transforms.h"

namespace prepare {

inline constexpr int kDefaultNumsim = 999;
inline constexpr int kDefaultSeed = 12345;
// The least degrees of freedom in each part of a split unless --mindf says;
// lowered for a sample or window too short for it (prepare/run_parameters.h).
inline constexpr int kDefaultMindf = 10;

// What the command asks for.
struct PrepareOptions {
  enum class Action { kPrepare, kHelp, kVersion };
  Action action = Action::kPrepare;
  std::string series;
  std::string dependent;
  std::vector<std::string> causes;
  std::vector<std::string> exog;
  int lags = 0;
  // --lags aic|bic|hq: the order from 1 to max_lags that the criterion
  // chooses (prepare/lag_selection.h) becomes `lags`.
  std::optional<LagCriterion> lag_criterion;
  int max_lags = 0;
  std::optional<int> cause_lags;
  // D lags more of the dependent and of each causing series, never tested.
  int augment = 0;
  bool constant = true;
  std::string date;  // empty: periods are labelled by row number
  std::optional<std::string> from;
  std::optional<std::string> to;
  int frequency = 0;  // periods a year of decimal-year labels; 0: from their spacing
  SeriesTransforms transforms;
  // Periods with a missing value in their design row are left out, instead
  // of stopping the preparation.
  bool omit_missing = false;
  std::optional<int> window;
  int numsim = kDefaultNumsim;
  bool wild = false;
  int seed = kDefaultSeed;
  std::optional<int> mindf;
  bool lags_from_draws = false;
  // The precision the runs in the folder compute in (prepare/output_files.h).
  numeric::Precision precision = numeric::Precision::kSingle;
  std::string out = ".";
  bool force = false;

  // Q: the lags of each causing series.
  int cause_lag_count() const { return cause_lags.value_or(lags); }
};

// Reads the arguments; throws PrepareError naming the option and pointing to
// --help. --help and --version end the reading.
PrepareOptions parse_command_line(int argc, const char* const* argv);

// The options that shape the sample, its design and its bootstrap besides
// the dependent and causing series and numsim, and --out and --force: those
// that every tool preparing runs of a series file shares.
std::span<const OptionRule<PrepareOptions>> sample_option_rules();

// The text --help prints.
extern const char* const kUsage;

// The version, set in the build.
extern const char* const kVersion;

}  // namespace prepare
