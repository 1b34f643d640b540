// Multiple-testing adjustment of p-values: Benjamini-Hochberg, Holm, Bonferroni.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace pairs {

enum class Adjustment { kBh, kHolm, kBonferroni, kNone };

// The method `name` names (bh, holm, bonferroni, none); none for another name.
std::optional<Adjustment> adjustment_named(std::string_view name);
std::string_view adjustment_name(Adjustment method);

// The adjusted p-values of `p`, in its order, in double precision with the
// operations of R's p.adjust, so that the same numbers give the same bits:
// with m the count of p-values that are not NaN, Bonferroni min(1, m p),
// Holm's step-down maxima of (m - i + 1) p(i) over the ascending order, and
// Benjamini-Hochberg's step-up minima of (m / i) p(i) over the descending
// one, each at most 1. A NaN p-value stays NaN and is not counted.
std::vector<double> adjusted_p_values(std::span<const double> p, Adjustment method);

}  // namespace pairs
