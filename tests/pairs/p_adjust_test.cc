// The adjustments against R's p.adjust on the same p-values, bit for bit
// (p_adjust_reference.R writes the fixture).
#include "pairs/p_adjust.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/csv_rows.h"

namespace pairs {
namespace {

// Gathers the fixture's rows into sets keyed by their first two columns, the second naming the
// method. Each set is then adjusted in one call and compared position by position. Its rows stay
// in the order of the file, since p and adjusted are matched by index alone.
double number(const std::string& text) {
  if (text == "NaN") return NAN;
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

struct Set {
  std::vector<double> p, adjusted;
};

TEST(AdjustedPValues, EqualRsPAdjust) {
  std::map<std::pair<std::string, std::string>, Set> sets;
  for (const auto& row : support::csv_rows(std::string(QUORVANTELIS_SOURCE_DIR) +
                                           "/tests/pairs/p_adjust_reference.csv")) {
    ASSERT_EQ(row.size(), 5u);
    Set& set = sets[{row[0], row[1]}];
    set.p.push_back(number(row[3]));
    set.adjusted.push_back(number(row[4]));
  }
  ASSERT_EQ(sets.size(), 24u);
  for (const auto& [key, set] : sets) {
    SCOPED_TRACE(key.first + " " + key.second);
    const std::optional<Adjustment> method = adjustment_named(key.second);
    ASSERT_TRUE(method);
    EXPECT_EQ(adjustment_name(*method), key.second);
    const std::vector<double> ours = adjusted_p_values(set.p, *method);
    ASSERT_EQ(ours.size(), set.adjusted.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
      // A NaN equals nothing, itself included, and has many bit patterns, so the check is only
      // that both are NaN.
      if (std::isnan(set.adjusted[i])) {
        EXPECT_TRUE(std::isnan(ours[i])) << "position " << i + 1;
      } else {
        // The bits tell apart what == would not: 0.0 and -0.0 differ here.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(ours[i]), std::bit_cast<std::uint64_t>(set.adjusted[i]))
            << "position " << i + 1 << ": " << ours[i] << " against R's " << set.adjusted[i];
      }
    }
  }
}

// A name that is not known gives an empty optional rather than a default method.
TEST(AdjustedPValues, KnowsOnlyItsMethods) {
  EXPECT_FALSE(adjustment_named("BH"));
  EXPECT_FALSE(adjustment_named("fdr"));
  EXPECT_FALSE(adjustment_named(""));
}

}  // namespace
}  // namespace pairs
