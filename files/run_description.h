// The tested hypothesis and the run's design in words, as every program that shows a run states
// them.
#pragma once

#include <string>
#include <vector>

namespace files {

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names);

// "H0: egg does not Granger-cause chicken"; two causes "H0: a and b do
// not", more "H0: a, b and c do not".
std::string null_hypothesis(const std::string& dependent, const std::vector<std::string>& causes);

// "wild" or "ordinary": the kind of bootstrap (iwild 1 in the parameter file is wild).
const char* bootstrap_kind(bool wild);

// "rolling windows of 20 periods".
std::string rolling_windows(int length);

// "1 augmentation lag of each series, kept and never tested": the lags
// that --augment adds (Toda and Yamamoto's lag augmentation).
std::string augmentation_words(int lags);

}  // namespace files
