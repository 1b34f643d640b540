// Dropping a sample's aliased columns.
#include "engine/tested_design.h"

#include <algorithm>

#include "numeric/aliased_columns.h"
#include "numeric/least_squares.h"

namespace engine {

TestedDesign::TestedDesign(int n, int k)
    : aliased_(static_cast<std::size_t>(k), 0),
      storage_(n, k),
      names_(static_cast<std::size_t>(k + 1)),
      lag_of_(static_cast<std::size_t>(k), 0),
      start_(static_cast<std::size_t>(k), 0.0) {}

void TestedDesign::reduce(const RegressionDesign& given) {
  numeric::CrossProducts cp;
  numeric::form_cross_products(given.y, given.x, given.ld, given.n, given.numreg, cp);
  bool marks[numeric::kMaxColumns];
  numeric::mark_aliased_columns(cp.xx, given.numreg, marks);
  std::uint8_t bytes[numeric::kMaxColumns];
  for (int j = 0; j < given.numreg; ++j) bytes[j] = marks[j] ? 1 : 0;
  reduce(given, bytes);
}

void TestedDesign::reduce(const RegressionDesign& given, const std::uint8_t* aliased) {
  given_ = given;
  std::copy(aliased, aliased + given.numreg, aliased_.begin());
  make_tested_design();
}

std::uint64_t TestedDesign::aliased_mask() const {
  std::uint64_t mask = 0;
  for (int j = 1; j <= given_.numreg; ++j) {
    if (aliased(j)) mask |= std::uint64_t{1} << (j - 1);
  }
  return mask;
}

// The columns left, copied in their order. Lag columns keep their lags, and
// the generated series keep every pre-sample value of the given design, so
// that their draws are those of the given design.
void TestedDesign::make_tested_design() {
  tested_ = given_;
  if (std::none_of(aliased_.begin(), aliased_.begin() + given_.numreg,
                   [](std::uint8_t a) { return a != 0; })) {
    return;
  }
  const RegressionDesign& g = given_;
  int kept = 0, lags = 0, causes = 0;
  // The other ranks of a distributed run have no names.
  const bool named = g.varname != nullptr;
  if (named) names_[0] = g.varname[0];
  for (int j = 1; j <= g.numreg; ++j) {
    if (aliased(j)) continue;
    ++kept;
    const double* from = g.x + (j - 1) * g.ld;
    std::copy(from, from + g.n, storage_.column(kept));
    if (named) names_[static_cast<std::size_t>(kept)] = g.varname[j];
    if (j <= g.numlag) lag_of_[static_cast<std::size_t>(lags++)] = g.lag(j);
    if (j > g.restricted_columns()) ++causes;
  }
  for (int l = 1; l <= g.presample_lags(); ++l) {
    start_[static_cast<std::size_t>(l - 1)] =
        g.start != nullptr ? g.start[l - 1] : g.x[(l - 1) * g.ld];
  }
  tested_.x = storage_.x();
  tested_.ld = storage_.ld();
  tested_.varname = named ? names_.data() : nullptr;
  tested_.numreg = kept;
  tested_.numlag = lags;
  tested_.numcause = causes;
  tested_.lag_of = lag_of_.data();
  tested_.start = start_.data();
  tested_.start_lags = g.presample_lags();
}

}  // namespace engine
