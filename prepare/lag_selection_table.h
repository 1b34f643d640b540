// The criteria of a lag choice as a file beside the prepared inputs and as
// a table on the console.
#pragma once

#include <string>
#include <vector>

#include "prepare/lag_selection.h"

namespace prepare {

inline constexpr const char* kLagSelectionFileName = "quorvantelis_lag_selection.csv";

// The header "lags,T,k,ssr,aic,bic,hq,chosen", then a line per order: each
// real number the shortest text that reads back as the same double, chosen
// 1 for the order chosen and 0 for the others. LF line ends.
std::string lag_selection_file_text(const LagSelection& selection);

// The console's table: a heading naming the criterion, the common sample's
// first and last period (`labels` are the records') and `path`, a row per
// order with the chosen one marked, and the order chosen.
std::vector<std::string> lag_selection_listing(const LagSelection& selection,
                                               const std::vector<std::string>& labels,
                                               const std::string& path);

}  // namespace prepare
