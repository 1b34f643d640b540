// The own fits' findings over a run: one warning per kind, and a tally that survives a checkpoint.
#include "driver/fit_findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace driver {
namespace {

// Feeds hand-made findings, sample by sample, to a FitFindingsTally and compares the warning lines
// it builds. The first test shows how counts add up over samples while the place stays that of the
// first sample added; the second turns a tally into numbers and back, and expects the same lines
// and the same numbers. The helper makes findings with consecutive unformed split points: 5 splits
// from tau 17 give 17 to 21.
engine::OwnFitFindings unformed_from(int splits, int tau, int part) {
  engine::OwnFitFindings f;
  for (int i = 0; i < splits; ++i) f.unformed_taus.push_back(tau + i);
  f.first_unformed_part = part;
  return f;
}

// The dependent variable comes first, so bit i of aliased_columns names entry i + 1. The blanks
// after law must not show in the warning.
const std::vector<std::string> kNames = {"y", "y_1", "const", "law     ", "x_1", "x_2"};

TEST(FitFindingsTally, OneLinePerKindWithItsCountAndFirstPlace) {
  FitFindingsTally tally;
  tally.add(0, engine::OwnFitFindings{});
  tally.add(2, unformed_from(5, 17, 2));
  // This makes 5 + 1 = 6 split points in 2 samples. Tau 12 is smaller than 17, yet the line keeps
  // window 2 at tau 17, because it was added first.
  tally.add(3, unformed_from(1, 12, 1));
  engine::OwnFitFindings exact;
  exact.exact_fit = true;
  tally.add(4, exact);
  engine::OwnFitFindings aliased;
  aliased.aliased_columns = 0b1100;  // law and x_1
  aliased.unformed_horizons = 0b101;
  tally.add(5, aliased);
  // The horizon bits 0b101 are still set from window 5, so windows 5 and 6 give 2 + 2 = 4 horizons
  // in 2 samples.
  aliased.aliased_columns = 0b100;
  aliased.no_causing_column = true;
  tally.add(6, aliased);
  const std::vector<std::string> lines = tally.warning_lines(kNames);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0],
            "quorvantelis: warning: the unrestricted model fits exactly (no residual) in 1 sample, "
            "first in window 4: its F statistics there are 0/0 or rounding noise");
  EXPECT_EQ(lines[1],
            "quorvantelis: warning: aliased columns (collinear with the columns before them) "
            "dropped from the fits in 2 samples, first in window 5: law x_1");
  EXPECT_EQ(lines[2],
            "quorvantelis: warning: every causing column is aliased in 1 sample, first in window 6: "
            "nothing is tested there, and its statistics are NaN");
  EXPECT_EQ(lines[3],
            "quorvantelis: warning: F(tau) not formed at 6 split points in 2 samples, first in "
            "window 2 at tau 17 (observations tau+1 to n): a part's fit has an aliased column; "
            "the order statistics and the mean use the split points formed");
  EXPECT_EQ(lines[4],
            "quorvantelis: warning: MSE-F not formed for 4 horizons in 2 samples, first in window "
            "5: a forecast's fit has an aliased column");
  EXPECT_TRUE(FitFindingsTally().warning_lines(kNames).empty());
}

TEST(FitFindingsTally, NumbersGiveBackTheSameTally) {
  FitFindingsTally tally;
  tally.add(0, unformed_from(3, 9, 1));
  engine::OwnFitFindings whole;
  whole.aliased_columns = 0b10;
  whole.unformed_horizons = 0b10;
  tally.add(1, whole);
  FitFindingsTally back;
  ASSERT_TRUE(FitFindingsTally::from_numbers(tally.to_numbers(), back));
  EXPECT_EQ(back.warning_lines(kNames), tally.warning_lines(kNames));
  EXPECT_EQ(back.to_numbers(), tally.to_numbers());
  // A list that is no tally is reported by a false return, not by an exception.
  EXPECT_FALSE(FitFindingsTally::from_numbers({1, 2, 3}, back));
}

}  // namespace
}  // namespace driver
