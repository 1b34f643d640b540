// The checking build's check: a certified comparison that differs from the
// exact one ends the process with status 70 and one line naming it.
#include "engine/comparison_check.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/bootstrap.h"
#include "engine/certified_comparisons.h"
#include "engine/engine_test_support.h"
#include "engine/one_sample.h"

namespace engine {
namespace {

using test_support::Design;
using test_support::Splits;

// An AR(1) with one lag of a causing series and a constant.
std::unique_ptr<Design> small_design(int n) {
  auto d = std::make_unique<Design>(n, 3, 1, 1);
  double y = 0.0;
  // The pre-sample slot holds the starting value, because observation 1 needs y(0) as its lag.
  d->y(0) = y;
  for (int t = 1; t <= n; ++t) {
    // Fixed arithmetic instead of random draws: at t = 1 this gives (10 % 11 - 5) / 4 = 1.25, and
    // the values stay within -1.25 and 1.25.
    const double cause = static_cast<double>((t * 7 + 3) % 11 - 5) / 4.0;
    // Stored before y is updated below, so column 1 holds y(t - 1).
    d->x(t, 1) = y;
    d->x(t, 2) = 1.0;
    d->x(t, 3) = cause;
    y = 0.6 * y + 0.2 * cause + static_cast<double>((t * 13) % 17 - 8) / 5.0;
    d->y(t) = y;
  }
  return d;
}

// One generated sample with its comparisons already decided, ready to be checked. The sizes must
// agree: 80 observations, 3 regressors and split points 10 to 70, which are 61.
struct CheckFixture {
  std::unique_ptr<Design> d = small_design(80);
  Splits splits{10, 70};
  SplitStatsWorkspace work{{80, 3, 61}};
  StatisticsRow own = make_row();
  StatisticsRow certified = make_row();
  StatisticsRow exact = make_row();
  std::unique_ptr<GeneratedSample> sample = std::make_unique<GeneratedSample>(80, 3);
  RegressionDesign generated;

  CheckFixture() {
    RestrictedFit fit;
    SplitTestResult result;
    TestedDesign tested(80, 3);
    tested.reduce(d->view());
    // Comes before generate_sample, which draws from the fit obtained here.
    own_row(tested, splits.settings, nullptr, fit, work, own.data(), result);
    numeric::GeneratorState generators;
    numeric::seed_generators(generators, 4321);
    sample->copy_fixed_columns(d->view());
    generate_sample(d->view(), splits.settings, fit, generators, *sample);
    generated = sample->view(d->view());
    comparison_row(generated, splits.settings, own.data(), work, certified.data());
  }

  void check() {
    // The message counts the first index from 1 and prints the second as given, so {0, 3} reads
    // "sample 1, generated sample 3".
    check_comparisons(generated, splits.settings, own.data(), certified.data(), work, exact.data(),
                      {0, 3});
  }
};

TEST(ComparisonCheckTest, AgreeingComparisonsPassAndAreTallied) {
  CheckFixture f;
  // The tally is shared by the whole process, so only its increase is tested.
  const long before = checked_comparisons().split;
  f.check();
  EXPECT_EQ(checked_comparisons().split - before, 61);
  EXPECT_EQ(f.work.comparisons.tally.split, 0) << "the workspace's tally moves to the process's";
}

TEST(ComparisonCheckTest, ADifferingComparisonEndsTheProcessWithStatus70) {
  CheckFixture f;
  const int entry = split_entry(40);
  sample_statistics(f.generated, f.splits.settings, f.work, f.exact.data());
  const bool above = f.exact[entry] > f.own[entry];
  // Contradicts the exact outcome whichever way it fell, hence the optional minus sign before inf
  // in the expected message.
  f.certified[entry] = above ? kDecidedNotAbove : kDecidedAbove;
  EXPECT_EXIT(f.check(), testing::ExitedWithCode(kComparisonDiffers),
              "^quorvantelis: comparison check: sample 1, generated sample 3, F\\(tau = 40\\): "
              "exact [-0-9.e+]+, certified -?inf, the sample's own [-0-9.e+]+: the comparisons differ\n$");
}

}  // namespace
}  // namespace engine
