// Generated samples' comparisons decided from enclosures give exactly the
// comparisons of their exact statistics, over designs chosen to be hard
// for the enclosures.
#include "engine/certified_comparisons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "engine/bootstrap.h"
#include "engine/engine_test_support.h"
#include "engine/one_sample.h"

namespace engine {
namespace {

using test_support::Design;
using test_support::Splits;

enum class Data {
  kNoCausality,    // y an AR(1) the causing variables do not enter
  kCausality,      // they do
  kUnitRoot,       // y and the causing variable random walks around 1000
  kNearCollinear,  // the causing variable an exogenous one plus 1e-6 noise
  kExactFit,       // y exactly 1 + 2 w, w exogenous: zero residuals, F of 0/0
  kStepDummy,      // w a dummy, 1 in the middle third only: F(tau) formed there alone
};

struct DesignCase {
  const char* name;
  int n;
  int numlag;
  int exogenous;  // the constant and other fixed regressors before the causing ones
  int numcause;
  int mindf;
  Data data;
  int iwild;
  int samples;
  std::uint32_t seed;
  double decided;  // the least share of split comparisons the enclosures decide
};

// A design of the case's kind: lag columns from y, a constant first among
// the exogenous columns, causing variables last.
std::unique_ptr<Design> make_design(const DesignCase& c) {
  const int k = c.numlag + c.exogenous + c.numcause;
  auto d = std::make_unique<Design>(c.n, k, c.numlag, c.numcause);
  std::mt19937 random(c.seed);
  std::normal_distribution<double> normal;
  const int start = c.numlag;
  std::vector<double> y(static_cast<std::size_t>(c.n + start + 1));
  std::vector<double> z(y.size());
  std::vector<double> w(y.size());
  for (std::size_t t = 0; t < y.size(); ++t) {
    w[t] = normal(random);
    if (c.data == Data::kUnitRoot) {
      z[t] = (t == 0 ? 1000.0 : z[t - 1]) + normal(random);
      y[t] = (t == 0 ? 1000.0 : y[t - 1]) + normal(random);
    } else if (c.data == Data::kStepDummy) {
      const bool middle = 3 * t > y.size() && 3 * t <= 2 * y.size();
      w[t] = middle ? 1.0 : 0.0;
      z[t] = normal(random);
      y[t] = (t == 0 ? 0.0 : 0.5 * y[t - 1]) + w[t] + normal(random);
    } else if (c.data == Data::kExactFit) {
      w[t] = static_cast<double>(static_cast<int>(t % 7) - 3);
      z[t] = normal(random);
      y[t] = 1.0 + 2.0 * w[t];
    } else {
      z[t] = c.data == Data::kNearCollinear ? w[t] + 1e-6 * normal(random) : normal(random);
      const double past = t == 0 ? 0.0 : y[t - 1];
      const double cause = c.data == Data::kCausality && t > 0 ? 0.4 * z[t - 1] : 0.0;
      y[t] = 0.5 * past + cause + normal(random);
    }
  }
  for (int t = 1 - c.numlag; t <= c.n; ++t) d->y(t) = y[static_cast<std::size_t>(t + start)];
  for (int t = 1; t <= c.n; ++t) {
    const auto at = static_cast<std::size_t>(t + start);
    for (int j = 1; j <= c.numlag; ++j) d->x(t, j) = y[at - static_cast<std::size_t>(j)];
    for (int e = 0; e < c.exogenous; ++e) d->x(t, c.numlag + 1 + e) = e == 0 ? 1.0 : w[at];
    for (int q = 0; q < c.numcause; ++q) {
      d->x(t, k - c.numcause + 1 + q) = z[at - static_cast<std::size_t>(q)];
    }
  }
  return d;
}

// The generated samples of a run longer than the suite's, for checking
// many more comparisons by hand.
int samples_of(const DesignCase& c) {
  const char* scale = std::getenv("QUORVANTELIS_CERTIFIED_SCALE");
  return scale == nullptr ? c.samples : c.samples * std::atoi(scale);
}

class CertifiedComparisonsTest : public testing::TestWithParam<DesignCase> {};

const DesignCase kDesigns[] = {
    {"no_causality_n1000", 1000, 2, 1, 2, 10, Data::kNoCausality, 0, 6, 11, 0.9},
    {"no_causality_n200_wild", 200, 2, 1, 2, 12, Data::kNoCausality, 1, 30, 12, 0.9},
    {"causality_n200", 200, 2, 1, 2, 12, Data::kCausality, 0, 30, 13, 0.9},
    {"unit_root_n300", 300, 1, 1, 1, 10, Data::kUnitRoot, 0, 20, 14, 0.9},
    {"near_collinear_n150", 150, 1, 2, 1, 8, Data::kNearCollinear, 1, 30, 15, 0.0},
    {"numcause_3_n250", 250, 2, 1, 3, 10, Data::kNoCausality, 0, 20, 16, 0.9},
    {"numlag_0_n120", 120, 0, 2, 2, 6, Data::kNoCausality, 1, 40, 17, 0.9},
    {"causing_only_n100", 100, 0, 0, 2, 5, Data::kNoCausality, 0, 40, 18, 0.9},
    {"exact_fit_n60", 60, 0, 2, 1, 5, Data::kExactFit, 1, 10, 19, 0.0},
    {"step_dummy_n90", 90, 1, 2, 1, 5, Data::kStepDummy, 0, 30, 20, 0.0},
};

// The bootstrapped entries of a row: the summaries but entry 28, and the split points.
template <class Check>
void for_each_compared_entry(const TestSettings& s, Check&& check) {
  for (int i = 1; i <= kLastSummaryEntry; ++i) {
    if (is_bootstrapped_summary(i)) check(i);
  }
  for (int tau = s.taumin; tau <= s.taumax; ++tau) check(split_entry(tau));
}

TEST_P(CertifiedComparisonsTest, EveryComparisonIsThatOfTheExactStatistic) {
  const DesignCase& c = GetParam();
  const auto d = make_design(c);
  TestedDesign tested(c.n, d->numreg);
  tested.reduce(d->view());
  const RegressionDesign& design = tested.design();
  const int k = d->numreg;
  Splits splits(k + c.mindf, c.n - c.mindf - k, 0, c.iwild, 0);
  const TestSettings& s = splits.settings;
  SplitStatsWorkspace work({c.n, k, s.nsplit()});
  RestrictedFit fit;
  SplitTestResult result;
  StatisticsRow own = make_row();
  own_row(tested, s, nullptr, fit, work, own.data(), result);

  numeric::GeneratorState generators;
  numeric::seed_generators(generators, static_cast<std::int32_t>(c.seed));
  auto sample = std::make_unique<GeneratedSample>(c.n, k);
  sample->copy_fixed_columns(design);
  const RegressionDesign generated = sample->view(design);
  StatisticsRow exact = make_row();
  StatisticsRow certified = make_row();
  long checked = 0;
  for (int r = 1; r <= samples_of(c); ++r) {
    generate_sample(design, s, fit, generators, *sample);
    sample_statistics(generated, s, work, exact.data());
    comparison_row(generated, s, own.data(), work, certified.data());
    for_each_compared_entry(s, [&](int i) {
      ASSERT_EQ(exact[i] > own[i], certified[i] > own[i])
          << "generated sample " << r << ", entry " << i << ": exact " << exact[i]
          << ", certified " << certified[i] << ", own " << own[i];
      ++checked;
    });
    if (testing::Test::HasFatalFailure()) return;
  }
  const ComparisonTally& t = work.comparisons.tally;
  EXPECT_EQ(t.split + t.order + t.mean + t.usual, checked - 5L * samples_of(c));  // less MSE-F
  const double decided = static_cast<double>(t.split_decided) / static_cast<double>(t.split);
  auto share = [](long part, long whole) { return static_cast<double>(part) / static_cast<double>(whole); };
  std::printf("%s: %ld comparisons, decided: split points %.6f, order statistics %.6f, mean %.6f, "
              "in-sample F %.6f\n",
              c.name, checked, decided, share(t.order_decided, t.order), share(t.mean_decided, t.mean),
              share(t.usual_decided, t.usual));
  EXPECT_GE(decided, c.decided);
  // Near-collinear fits cancel large terms, which leaves the enclosures
  // wide, and no F of 0/0 has one: there the exact path does the work. So
  // it does wherever some F(tau) is not formed.
  if (c.data == Data::kExactFit || c.data == Data::kStepDummy) EXPECT_EQ(t.split_decided, 0);
  if (c.data == Data::kStepDummy) {
    int formed = 0;
    for (int tau = s.taumin; tau <= s.taumax; ++tau) formed += std::isnan(own[split_entry(tau)]) ? 0 : 1;
    EXPECT_GT(formed, 0);
    EXPECT_LT(formed, s.nsplit());
  }
}

INSTANTIATE_TEST_SUITE_P(Designs, CertifiedComparisonsTest, testing::ValuesIn(kDesigns),
                         [](const testing::TestParamInfo<DesignCase>& param) {
                           return std::string(param.param.name);
                         });

// A generated sample against its own statistics: every comparison is a
// tie, which no enclosure decides, so every F(tau) is computed exactly
// (the order statistics and the mean then follow from those), and none
// counts.
TEST(CertifiedComparisonsFallbackTest, TiesAreSettledByTheExactValues) {
  const DesignCase c = kDesigns[2];
  const auto d = make_design(c);
  TestedDesign tested(c.n, d->numreg);
  tested.reduce(d->view());
  const RegressionDesign& design = tested.design();
  Splits splits(d->numreg + c.mindf, c.n - c.mindf - d->numreg);
  const TestSettings& s = splits.settings;
  SplitStatsWorkspace work({c.n, d->numreg, s.nsplit()});
  RestrictedFit fit;
  SplitTestResult result;
  StatisticsRow own = make_row();
  own_row(tested, s, nullptr, fit, work, own.data(), result);
  numeric::GeneratorState generators;
  numeric::seed_generators(generators, 99);
  auto sample = std::make_unique<GeneratedSample>(c.n, d->numreg);
  sample->copy_fixed_columns(design);
  generate_sample(design, s, fit, generators, *sample);
  const RegressionDesign generated = sample->view(design);
  StatisticsRow itself = make_row();
  sample_statistics(generated, s, work, itself.data());
  StatisticsRow certified = make_row();
  work.comparisons.tally = {};
  comparison_row(generated, s, itself.data(), work, certified.data());
  for_each_compared_entry(s, [&](int i) {
    EXPECT_FALSE(certified[i] > itself[i]) << "entry " << i;
  });
  for (int tau = s.taumin; tau <= s.taumax; ++tau) {
    EXPECT_EQ(test_support::bits(certified[split_entry(tau)]), test_support::bits(itself[split_entry(tau)]))
        << "tau " << tau << " computed exactly";
  }
  EXPECT_EQ(work.comparisons.tally.split_decided, 0);
}

}  // namespace
}  // namespace engine
