// The information criteria an order of lags may be chosen by.
#pragma once

#include <optional>
#include <string_view>

namespace prepare {

enum class LagCriterion { kAic, kBic, kHq };

// "aic", "bic" or "hq".
std::string_view lag_criterion_name(LagCriterion criterion);

// The criterion `name` names, or none.
std::optional<LagCriterion> lag_criterion_named(std::string_view name);

}  // namespace prepare
