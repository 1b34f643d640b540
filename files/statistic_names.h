// A list of the results table's statistics as a user writes it on a command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace files {

// "usual_F, MSE_F_40" as its names, blanks around each dropped; none when a
// name is empty (",usual_F", "usual_F,,MSE_F_40", ""), for the caller to
// refuse in its own words.
std::optional<std::vector<std::string>> statistic_names(const std::string& list);

}  // namespace files
