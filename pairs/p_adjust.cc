// The step-up and step-down adjustments over the sorted p-values.
#include "pairs/p_adjust.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pairs {
namespace {

struct Named {
  std::string_view name;
  Adjustment method;
};

constexpr Named kMethods[] = {{"bh", Adjustment::kBh},
                              {"holm", Adjustment::kHolm},
                              {"bonferroni", Adjustment::kBonferroni},
                              {"none", Adjustment::kNone}};

// The positions of the p-values that are not NaN, ordered by p (ascending,
// or descending), ties in their order. Equal p-values get equal adjusted
// values either way, so the order of ties does not matter.
std::vector<std::size_t> ordered(std::span<const double> p, bool descending) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (!std::isnan(p[i])) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return descending ? p[a] > p[b] : p[a] < p[b];
  });
  return order;
}

}  // namespace

std::optional<Adjustment> adjustment_named(std::string_view name) {
  for (const Named& m : kMethods) {
    if (m.name == name) return m.method;
  }
  return std::nullopt;
}

std::string_view adjustment_name(Adjustment method) {
  for (const Named& m : kMethods) {
    if (m.method == method) return m.name;
  }
  return {};
}

std::vector<double> adjusted_p_values(std::span<const double> p, Adjustment method) {
  std::vector<double> adjusted(p.begin(), p.end());
  if (method == Adjustment::kNone) return adjusted;
  const std::vector<std::size_t> order = ordered(p, method == Adjustment::kBh);
  const double m = static_cast<double>(order.size());
  if (method == Adjustment::kBonferroni) {
    for (std::size_t i : order) adjusted[i] = std::min(1.0, m * p[i]);
  } else if (method == Adjustment::kHolm) {
    // Ascending: rank r from 1, factor m - r + 1; the running maximum.
    double most = 0.0;
    for (std::size_t r = 0; r < order.size(); ++r) {
      most = std::max(most, (m - static_cast<double>(r)) * p[order[r]]);
      adjusted[order[r]] = std::min(1.0, most);
    }
  } else {
    // Descending: rank i from m down to 1, factor m / i; the running minimum.
    double least = std::numeric_limits<double>::infinity();
    for (std::size_t r = 0; r < order.size(); ++r) {
      const double i = m - static_cast<double>(r);
      least = std::min(least, m / i * p[order[r]]);
      adjusted[order[r]] = std::min(1.0, least);
    }
  }
  return adjusted;
}

}  // namespace pairs
