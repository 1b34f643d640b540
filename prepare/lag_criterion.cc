// The names of the information criteria.
#include "prepare/lag_criterion.h"

namespace prepare {
namespace {

// Turns a criterion into its lower-case name and back. Reading a name tries the switch of
// lag_criterion_name on each entry of this list, so a criterion missing here could be written but
// not read.
constexpr LagCriterion kCriteria[] = {LagCriterion::kAic, LagCriterion::kBic, LagCriterion::kHq};

}  // namespace

std::string_view lag_criterion_name(LagCriterion criterion) {
  switch (criterion) {
    case LagCriterion::kAic: return "aic";
    case LagCriterion::kBic: return "bic";
    case LagCriterion::kHq: return "hq";
  }
  return "";
}

std::optional<LagCriterion> lag_criterion_named(std::string_view name) {
  for (LagCriterion criterion : kCriteria) {
    if (lag_criterion_name(criterion) == name) return criterion;
  }
  return std::nullopt;
}

}  // namespace prepare
