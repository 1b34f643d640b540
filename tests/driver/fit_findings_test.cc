// The own fits' findings over a run: one warning per kind, and a tally that survives a checkpoint.
#include "driver/fit_findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace driver {
namespace {

engine::OwnFitFindings singular_at(int splits, int tau, int part) {
  engine::OwnFitFindings f;
  f.singular_splits = splits;
  f.first_singular_tau = tau;
  f.first_singular_part = part;
  return f;
}

TEST(FitFindingsTally, OneLinePerKindWithItsCountAndFirstPlace) {
  FitFindingsTally tally;
  tally.add(0, engine::OwnFitFindings{});
  tally.add(2, singular_at(5, 17, 2));
  tally.add(3, singular_at(1, 12, 1));
  engine::OwnFitFindings exact;
  exact.exact_fit = true;
  tally.add(4, exact);
  const std::vector<std::string> lines = tally.warning_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "quorvantelis: warning: the unrestricted model fits exactly (no residual) in 1 sample, "
            "first in window 4: its F statistics there are 0/0 or rounding noise");
  EXPECT_EQ(lines[1],
            "quorvantelis: warning: a part of a split is singular (an exact zero pivot) at 6 split "
            "points in 2 samples, first in window 2 at tau 17 (observations tau+1 to n): some "
            "regressor is collinear with the others there");
  EXPECT_TRUE(FitFindingsTally().warning_lines().empty());
}

TEST(FitFindingsTally, NumbersGiveBackTheSameTally) {
  FitFindingsTally tally;
  tally.add(0, singular_at(3, 9, 1));
  engine::OwnFitFindings whole;
  whole.singular_whole_sample = true;
  tally.add(1, whole);
  FitFindingsTally back;
  ASSERT_TRUE(FitFindingsTally::from_numbers(tally.to_numbers(), back));
  EXPECT_EQ(back.warning_lines(), tally.warning_lines());
  EXPECT_EQ(back.to_numbers(), tally.to_numbers());
  EXPECT_FALSE(FitFindingsTally::from_numbers({1, 2, 3}, back));
}

}  // namespace
}  // namespace driver
