// The options that set the lags: a number or an information criterion for
// --lags, --max-lags for a criterion, and --augment.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "prepare/command_line.h"
#include "prepare/option_reading.h"

namespace prepare {

// More lags than this leave more regressors than the program takes.
inline constexpr int kMostLags = 39;

// --lags P, or --lags aic|bic|hq to choose P by that criterion.
void read_lags(PrepareOptions& options, const OptionValue& value);

// The usage errors of the lag options `given` together, as `program` names
// them: a criterion without --max-lags or --max-lags without one, and
// causing series without a lag.
void check_lag_options(const PrepareOptions& options, const std::set<std::string>& given,
                       std::string_view program);

}  // namespace prepare
