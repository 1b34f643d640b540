// The pairs' p-values adjusted for their number: across all pairs, for each
// statistic and window.
#pragma once

#include <string>
#include <vector>

#include "pairs/p_adjust.h"
#include "pairs/pair_test.h"

namespace pairs {

// adjusted[i][j] for row j of pair i; NaN where the p-value is NaN or missing.
struct AdjustedPValues {
  std::vector<std::vector<double>> bootstrap;
  std::vector<std::vector<double>> theory;
};

// The double that the table's text of `p` (its shortest decimal as a number
// of `precision`) reads as: the number R or pandas take from the file, which
// the adjustment starts from, so that p.adjust on a column of the file gives
// the adjusted column.
double as_written(double p, numeric::Precision precision);

// The text of an adjusted p-value: its shortest decimal, NaN for none.
std::string adjusted_text(double p);

// The rows of the same window and statistic make one family; `bootstrapped`
// false: the runs formed no bootstrap p-value, which stay NaN.
AdjustedPValues adjust_across_pairs(const std::vector<PairRows>& pairs, Adjustment method,
                                    bool bootstrapped, numeric::Precision precision);

}  // namespace pairs
