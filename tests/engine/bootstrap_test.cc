// Generated samples replayed draw by draw, exceedance counts and the progress lines.
#include "engine/bootstrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/engine_test_support.h"
#include "engine/split_stats.h"
#include "engine/one_sample.h"
#include "support/precisions.h"

namespace engine {
namespace {

using numeric::GeneratorState;
using numeric::GeneratorStateOf;
using numeric::Precision;
using numeric::RealOf;
using numeric::RealType;
using test_support::bits;
using test_support::Design;
using test_support::expect_same_state;
using test_support::real_bits;
using test_support::Splits;

// The tests of what is drawn and counted in the run's precision run in both.
using ::test_support::PrecisionName;
using ::test_support::Precisions;

// A row of statistics in Real: entry i at row[i].
template <RealType Real>
std::vector<Real> real_row() {
  return std::vector<Real>(kResultEntries + 1, Real{0});
}

// numlag lags of y, a constant, a trend and one causing variable. The lag
// columns of the first rows hold values from before the sample, which only
// the regressor matrix carries (the pre-sample slots of y stay zero).
std::unique_ptr<Design> bootstrap_design(int n, int numlag) {
  auto d = std::make_unique<Design>(n, numlag + 3, numlag, 1);
  auto series = [](int t) {
    return 2.0 + 0.1 * t + static_cast<double>((t * 5 + 40) % 9 - 4) / 3.0;
  };
  for (int t = 1; t <= n; ++t) {
    d->y(t) = series(t);
    for (int j = 1; j <= numlag; ++j) d->x(t, j) = series(t - j);
    d->x(t, numlag + 1) = 1.0;
    d->x(t, numlag + 2) = 0.1 * t;
    d->x(t, numlag + 3) = static_cast<double>((t * 7) % 11 - 5) / 4.0;
  }
  return d;
}

// A restricted fit made up for the generator: only its coefficients and
// residuals matter. One residual is zero; the others are not single-precision
// numbers in double.
template <RealType Real = float>
std::unique_ptr<RestrictedFitOf<Real>> made_up_fit(int kr) {
  auto fit = std::make_unique<RestrictedFitOf<Real>>();
  const float coef[] = {0.5f, -0.25f, 1.5f, 0.0625f};
  for (int j = 0; j < kr; ++j) fit->coef[j] = coef[j];
  for (int t = 0; t < numeric::kMaxObservations; ++t) {
    fit->resid[t] = t == 2 ? Real{0} : static_cast<Real>((t * 13) % 7 - 3) * static_cast<Real>(0.3);
  }
  return fit;
}

// A generated sample built here from the documented order of draws: the
// pre-sample values (drawn observations, or the sample's own starting
// values), then for each observation its lags, the fitted value summed in
// double and one residual draw (ordinary) or one normal deviate (wild), the
// error term in Real.
template <RealType Real>
std::unique_ptr<Design> replay(const Design& d, const TestSettings& s,
                               const RestrictedFitOf<Real>& fit, GeneratorStateOf<Real>& g) {
  auto sim = std::make_unique<Design>(d.n, d.numreg, d.numlag, d.numcause);
  if (s.ilagdep == 0) {
    for (int t = 1 - d.numlag; t <= 0; ++t) sim->y(t) = d.y(numeric::irand(g, d.n));
  } else {
    for (int j = 1; j <= d.numlag; ++j) sim->y(1 - j) = d.x(1, j);
  }
  for (int t = 1; t <= d.n; ++t) {
    for (int j = 1; j <= d.numreg; ++j) sim->x(t, j) = j <= d.numlag ? sim->y(t - j) : d.x(t, j);
    double fitted = 0.0;
    for (int j = 1; j <= d.restricted(); ++j)
      fitted += static_cast<double>(fit.coef[j - 1]) * sim->x(t, j);
    const Real u = s.iwild == 0 ? fit.resid[numeric::irand(g, d.n) - 1]
                                : fit.resid[t - 1] * numeric::RNORM(g, g.rnSeed);
    sim->y(t) = fitted + static_cast<double>(u);
  }
  return sim;
}

struct DrawCase {
  int numlag;
  int iwild;
  int ilagdep;
  Precision precision;
};

template <RealType Real>
void expect_replayed_draws(const DrawCase& c) {
  const int n = 12;
  auto d = bootstrap_design(n, c.numlag);
  Splits s(6, 6, 2, c.iwild, c.ilagdep);
  auto fit = made_up_fit<Real>(d->restricted());
  GeneratorStateOf<Real> generators;
  numeric::seed_generators(generators, 12345);
  GeneratorStateOf<Real> replayed = generators;
  const GeneratorStateOf<Real> seeded = generators;

  auto sample = std::make_unique<GeneratedSampleOf<Real>>(n, d->numreg);
  sample->copy_fixed_columns(d->view());
  // Two samples in a row: the second must not depend on the first's leftovers.
  for (int r = 1; r <= 2; ++r) {
    SCOPED_TRACE(testing::Message() << "sample " << r);
    generate_sample(d->view(), s.settings, *fit, generators, *sample);
    auto expected = replay(*d, s.settings, *fit, replayed);
    for (int t = 1 - c.numlag; t <= n; ++t) {
      EXPECT_EQ(sample->ysim()[t - 1], expected->y(t)) << "ysim(" << t << ")";
    }
    for (int j = 1; j <= d->numreg; ++j) {
      for (int t = 1; t <= n; ++t) {
        EXPECT_EQ(sample->storage.x_at(t, j), expected->x(t, j))
            << "xsim(" << t << ", " << j << ")";
      }
    }
    // The same number of draws of each generator as the replay made.
    expect_same_state(generators, replayed);
  }
  if (c.numlag > 0 && c.ilagdep == 1) {
    // The first observation's lags are the sample's own starting values,
    // the second's are ysim(1) and x(1, 1).
    EXPECT_EQ(sample->storage.x_at(1, 1), d->x(1, 1));
    EXPECT_EQ(sample->storage.x_at(1, 2), d->x(1, 2));
    EXPECT_EQ(sample->storage.x_at(2, 1), sample->ysim()[0]);
    EXPECT_EQ(sample->storage.x_at(2, 2), d->x(1, 1));
  }
  // The integer generator moves only for drawn pre-sample values or ordinary
  // residual draws, the normal one only for the wild bootstrap.
  const bool integers_drawn = c.iwild == 0 || (c.numlag > 0 && c.ilagdep == 0);
  EXPECT_EQ(generators.rnLast != seeded.rnLast, integers_drawn);
  EXPECT_EQ(generators.uState1 != seeded.uState1, c.iwild == 1);
}

class DrawOrderTest : public testing::TestWithParam<DrawCase> {};

TEST_P(DrawOrderTest, EqualsAReplayOfTheDrawsInTheirOrder) {
  const DrawCase c = GetParam();
  if (c.precision == Precision::kSingle) {
    expect_replayed_draws<RealOf<Precision::kSingle>>(c);
  } else {
    expect_replayed_draws<RealOf<Precision::kDouble>>(c);
  }
}

std::string draw_case_name(const testing::TestParamInfo<DrawCase>& info) {
  const DrawCase& c = info.param;
  return "Lags" + std::to_string(c.numlag) + (c.iwild == 1 ? "Wild" : "Ordinary") +
         (c.ilagdep == 1 ? "StartingData" : "DrawnStart") +
         (c.precision == Precision::kSingle ? "Single" : "Double");
}

constexpr Precision kSingle = Precision::kSingle;
constexpr Precision kDouble = Precision::kDouble;
INSTANTIATE_TEST_SUITE_P(Schemes, DrawOrderTest,
                         testing::Values(DrawCase{2, 1, 0, kSingle}, DrawCase{2, 0, 1, kSingle},
                                         DrawCase{2, 0, 0, kSingle}, DrawCase{2, 1, 1, kSingle},
                                         DrawCase{0, 1, 0, kSingle}, DrawCase{0, 0, 0, kSingle},
                                         DrawCase{1, 0, 0, kSingle}, DrawCase{2, 1, 0, kDouble},
                                         DrawCase{2, 0, 1, kDouble}, DrawCase{2, 0, 0, kDouble},
                                         DrawCase{2, 1, 1, kDouble}, DrawCase{0, 1, 0, kDouble},
                                         DrawCase{0, 0, 0, kDouble}, DrawCase{1, 0, 0, kDouble}),
                         draw_case_name);

// Walking past a generated sample leaves the stream where drawing it does,
// the saved normal deviate included: odd n leaves one pending across the
// samples, so consecutive samples start on either half of a pair.
template <class Real>
class SkipSampleTest : public testing::Test {};
TYPED_TEST_SUITE(SkipSampleTest, Precisions, PrecisionName);

TYPED_TEST(SkipSampleTest, LeavesTheStateDrawingLeaves) {
  for (int n : {1, 6, 7}) {
    for (int iwild : {0, 1}) {
      for (int ilagdep : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "n " << n << " iwild " << iwild << " ilagdep " << ilagdep);
        DrawPlan plan;
        plan.n = n;
        plan.numlag = 2;
        plan.iwild = iwild;
        plan.ilagdep = ilagdep;
        GeneratorStateOf<TypeParam> drawn;
        numeric::seed_generators(drawn, 4321);
        GeneratorStateOf<TypeParam> skipped = drawn;
        SampleDrawsOf<TypeParam> draws(n);
        for (int r = 0; r < 3; ++r) {
          draw_sample(plan, drawn, draws);
          skip_sample(plan, skipped);
          expect_same_state(skipped, drawn);
        }
      }
    }
  }
}

TEST(GenerateSampleTest, WildSampleDrawsTwoIntegersThenOneNormalPerObservation) {
  const int n = 12;
  auto d = bootstrap_design(n, 2);
  Splits s(6, 6, 1, 1, 0);
  auto fit = made_up_fit(d->restricted());
  GeneratorState generators;
  numeric::seed_generators(generators, 777);
  GeneratorState by_hand = generators;
  auto sample = std::make_unique<GeneratedSample>(n, d->numreg);
  sample->copy_fixed_columns(d->view());
  generate_sample(d->view(), s.settings, *fit, generators, *sample);

  const int first = numeric::irand(by_hand, n);
  const int second = numeric::irand(by_hand, n);
  EXPECT_EQ(sample->ysim()[-2], d->y(first));
  EXPECT_EQ(sample->ysim()[-1], d->y(second));
  double ysim[n + 2] = {d->y(first), d->y(second)};  // ysim(-1), ysim(0), ysim(1), ...
  for (int t = 1; t <= n; ++t) {
    const float z = numeric::RNORM(by_hand, by_hand.rnSeed);
    double fitted = 0.0;
    fitted += static_cast<double>(fit->coef[0]) * ysim[t];
    fitted += static_cast<double>(fit->coef[1]) * ysim[t - 1];
    fitted += static_cast<double>(fit->coef[2]) * d->x(t, 3);
    fitted += static_cast<double>(fit->coef[3]) * d->x(t, 4);
    ysim[t + 1] = fitted + static_cast<double>(fit->resid[t - 1] * z);
    EXPECT_EQ(sample->ysim()[t - 1], ysim[t + 1]) << "t = " << t;
  }
  // Observation 3 has a zero residual and stays on the fitted line.
  EXPECT_EQ(sample->ysim()[2], static_cast<double>(fit->coef[0]) * ysim[3] +
                                   static_cast<double>(fit->coef[1]) * ysim[2] +
                                   static_cast<double>(fit->coef[2]) * d->x(3, 3) +
                                   static_cast<double>(fit->coef[3]) * d->x(3, 4));
  expect_same_state(generators, by_hand);
}

template <class Real>
class ExceedanceCountsTest : public testing::Test {};
TYPED_TEST_SUITE(ExceedanceCountsTest, Precisions, PrecisionName);

// Rows and p-values in Real: a p-value is the count over numsim, both in
// Real and divided in Real (2/3 in double is not 2/3 in single widened).
TYPED_TEST(ExceedanceCountsTest, CountsOnlyStrictlyGreaterNumbers) {
  using Real = TypeParam;
  constexpr Real kNaN = std::numeric_limits<Real>::quiet_NaN();
  const Real third = Real{1} / Real{3};
  // As for n - k = 11: the horizons 5 and 10 qualify, 20, 40 and 100 do not.
  Splits s(3, 5, 3);
  struct Entry {
    int entry;
    Real sample;
    Real generated[3];
    Real pval;
  };
  const Real above = std::nextafter(Real{2}, Real{3});
  const Real below = std::nextafter(Real{2}, Real{1});
  const Entry entries[] = {
      {1, 1.0f, {2.0f, 1.0f, 3.0f}, Real{2} / Real{3}},  // a tie does not count
      {2, 0.5f, {kNaN, 0.6f, 0.4f}, third},  // a generated NaN does not count
      {3, kNaN, {1.0f, 2.0f, 3.0f}, kNaN},         // a NaN statistic has no p-value
      {4, 5.0f, {1.0f, 2.0f, 3.0f}, 0.0f},         // exactly 0
      {5, -1.0f, {0.0f, 0.0f, 0.0f}, 1.0f},
      {13, -0.5f, {-0.25f, -0.75f, -0.5f}, third},
      {24, kNaN, {kNaN, kNaN, kNaN}, kNaN},  // horizons that do not qualify
      {25, kNaN, {kNaN, kNaN, kNaN}, kNaN},
      {26, kNaN, {kNaN, kNaN, kNaN}, kNaN},
      {27, 0.0f, {1.0f, -0.0f, 0.0f}, third},   // -0 equals 0
      {29, 2.0f, {above, 2.0f, below}, third},  // one ulp decides
      {35, 1.0f, {2.0f, 2.0f, 2.0f}, 1.0f},           // split points 3 to 5
      {36, 1.0f, {0.0f, 1.0f, 0.5f}, 0.0f},
      {37, 2.0f, {below, 2.0f, above}, third},  // one ulp decides a split point too
  };
  std::vector<Real> sample = real_row<Real>();
  std::vector<Real> generated[3] = {real_row<Real>(), real_row<Real>(), real_row<Real>()};
  for (std::vector<Real>* row : {&generated[0], &generated[1], &generated[2]}) {
    // Entries outside the counted set exceed the sample everywhere.
    std::fill(row->begin(), row->end(), Real{100});
  }
  for (const Entry& e : entries) {
    sample[e.entry] = e.sample;
    for (int r = 0; r < 3; ++r) generated[r][e.entry] = e.generated[r];
  }
  ExceedanceCounts counts(s.settings);
  for (const std::vector<Real>& row : generated) counts.add(sample.data(), row.data());
  std::vector<Real> pval = real_row<Real>();
  std::fill(pval.begin(), pval.end(), Real{-1});
  counts.write_pvalues(sample.data(), pval.data());
  for (const Entry& e : entries) {
    const Real p = pval[e.entry];
    if (std::isnan(e.pval)) {
      EXPECT_TRUE(std::isnan(p)) << "entry " << e.entry << ": " << p;
    } else {
      EXPECT_EQ(real_bits(p), real_bits(e.pval)) << "entry " << e.entry << ": " << p;
    }
  }
  // The F-theory p-value, the unused entries and the split points outside
  // the interval are left alone.
  for (int entry : {28, 30, 31, 32, 34, 38}) EXPECT_EQ(pval[entry], -1) << entry;
  // Entries counted but not listed above: every generated value exceeds 0.
  EXPECT_EQ(pval[6], 1);
  EXPECT_EQ(pval[23], 1);
}

// A tiny sample tested with the wild bootstrap: one split point and one
// qualifying horizon, so that thousands of samples take milliseconds.
struct TinyTest {
  std::unique_ptr<Design> d = bootstrap_design(12, 0);
  SplitTestResult result;
  GeneratorState generators;

  // The console text of the test.
  std::string run(int numsim) {
    Splits s(6, 6, numsim, 1, 0);
    numeric::seed_generators(generators, 4321);
    std::string report_text;
    report::RecordWriter report = report::RecordWriter::memory(report_text);
    report::RecordWriter console = report::RecordWriter::console();
    testing::internal::CaptureStdout();
    SPLITTEST(d->view(), s.settings, generators, report, console, result);
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
};

TEST(RunBootstrapTest, WritesAProgressLineEveryThousandSamples) {
  auto many = std::make_unique<TinyTest>();
  EXPECT_EQ(many->run(2500),
            " working on simulation  1000 out of  2500\n"
            " working on simulation  2000 out of  2500\n");
  // Every p-value is a whole number of samples out of 2500.
  for (int i : {1, 2, 3, 13, 23, 29, split_entry(6)}) {
    const auto p = static_cast<float>(many->result.pval[i]);
    const float count = std::round(p * 2500.0f);
    EXPECT_EQ(bits(p), bits(count / 2500.0f)) << "entry " << i << ": " << p;
  }
  // n - k = 9: only the horizon 5 qualifies.
  for (int i : {24, 25, 26, 27}) EXPECT_TRUE(std::isnan(many->result.pval[i])) << i;

  auto few = std::make_unique<TinyTest>();
  EXPECT_EQ(few->run(999), "");
}

TEST(RunBootstrapTest, PValuesCountSamplesRebuiltByHand) {
  // Ordinary bootstrap with drawn starting values, over several split points.
  const int numsim = 40;
  auto d = bootstrap_design(24, 1);
  Splits s(8, 16, numsim, 0, 0);
  auto work = std::make_unique<SplitStatsWorkspace>(DesignSize{24, d->numreg, 9});
  auto fit = std::make_unique<RestrictedFit>();
  StatisticsRow sample_row = make_row();
  SplitTestResult result;
  SPLITSTATS(d->view(), s.settings, 0, nullptr, fit.get(), *work, sample_row.data(), &result);
  StatisticsRow pval = make_row();
  std::fill(pval.begin(), pval.end(), -1.0f);

  // The bootstrap as a worker runs it: each generated sample drawn, built
  // and tested in the one workspace, its statistics counted.
  GeneratorState generators;
  numeric::seed_generators(generators, 99);
  GeneratorState by_hand = generators;
  const GeneratorState seeded = generators;
  auto sample = std::make_unique<GeneratedSample>(24, d->numreg);
  sample->copy_fixed_columns(d->view());
  const RegressionDesign generated = sample->view(d->view());
  ExceedanceCounts counts(s.settings);
  StatisticsRow generated_row = make_row();
  for (int r = 1; r <= numsim; ++r) {
    generate_sample(d->view(), s.settings, *fit, generators, *sample);
    sample_statistics(generated, s.settings, *work, generated_row.data());
    counts.add(sample_row.data(), generated_row.data());
  }
  counts.write_pvalues(sample_row.data(), pval.data());

  // The counted entries: the summaries but the F-theory one, and the split points.
  std::vector<int> counted;
  for (int i = 1; i <= 29; ++i) {
    if (i != 28) counted.push_back(i);
  }
  for (int tau = 8; tau <= 16; ++tau) counted.push_back(split_entry(tau));
  std::vector<int> count(kResultEntries + 1, 0);
  auto own_work = std::make_unique<SplitStatsWorkspace>(DesignSize{24, d->numreg, 9});
  StatisticsRow row = make_row();
  for (int r = 1; r <= numsim; ++r) {
    auto sim = replay(*d, s.settings, *fit, by_hand);
    SPLITSTATS(sim->view(), s.settings, r, nullptr, nullptr, *own_work, row.data());
    for (int i : counted) {
      if (row[i] > sample_row[i]) ++count[i];
    }
  }
  expect_same_state(generators, by_hand);
  // n - k = 20: the horizons 5 and 10 qualify.
  for (int i : counted) {
    const float p = pval[i];
    if (i >= 24 && i <= 26) {
      EXPECT_TRUE(std::isnan(p)) << "entry " << i;
    } else {
      EXPECT_EQ(bits(p), bits(static_cast<float>(count[i]) / 40.0f)) << "entry " << i;
    }
  }
  EXPECT_EQ(pval[28], -1.0f);
  EXPECT_EQ(pval[split_entry(7)], -1.0f);
  EXPECT_EQ(pval[split_entry(17)], -1.0f);

  // The whole test of the sample gives the same p-values from the same
  // stream and leaves the stream where the samples rebuilt here left it.
  GeneratorState tested = seeded;
  std::string report_text;
  report::RecordWriter report = report::RecordWriter::memory(report_text);
  report::RecordWriter console = report::RecordWriter::console();
  SplitTestResult whole;
  SPLITTEST(d->view(), s.settings, tested, report, console, whole);
  expect_same_state(tested, by_hand);
  for (int i : counted) {
    const double p = whole.pval[i];
    if (i >= 24 && i <= 26) {
      EXPECT_TRUE(std::isnan(p)) << "entry " << i;
    } else {
      EXPECT_EQ(bits(p), bits(static_cast<float>(count[i]) / 40.0f)) << "entry " << i;
    }
  }
}

// Counts taken in parts, as the workers take them, add up to those of one pass.
TEST(ExceedanceCountsMergeTest, PartsMergedEqualOnePass) {
  Splits s(4, 9, 12);
  StatisticsRow sample = make_row();
  for (int i = 1; i <= split_entry(9); ++i) sample[i] = static_cast<float>(i % 5) * 0.5f;
  sample[2] = std::numeric_limits<float>::quiet_NaN();
  std::vector<StatisticsRow> generated(12, make_row());
  for (int r = 0; r < 12; ++r) {
    for (int i = 1; i <= split_entry(9); ++i) {
      generated[r][i] = static_cast<float>((i * 7 + r * 3) % 11) * 0.25f;
    }
  }
  ExceedanceCounts one_pass(s.settings);
  for (const StatisticsRow& row : generated) one_pass.add(sample.data(), row.data());
  // Two uneven parts, one empty part, and a part counted by a reset counter
  // that served a sample of other split points before.
  Splits other(1, 20, 3);
  ExceedanceCounts first(s.settings), empty(s.settings), reused(other.settings), merged(s.settings);
  reused.add(sample.data(), generated[0].data());
  reused.reset(s.settings);
  for (int r = 0; r < 12; ++r) (r < 5 ? first : reused).add(sample.data(), generated[r].data());
  merged.add(reused);
  merged.add(empty);
  merged.add(first);

  StatisticsRow expected = make_row();
  StatisticsRow got = make_row();
  one_pass.write_pvalues(sample.data(), expected.data());
  merged.write_pvalues(sample.data(), got.data());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(bits(got[i]), bits(expected[i])) << "entry " << i;
  }
  // The parts are not all alike: some entry is counted in both.
  StatisticsRow part = make_row();
  first.write_pvalues(sample.data(), part.data());
  EXPECT_GT(part[kMeanEntry], 0.0f);
  EXPECT_LT(part[kMeanEntry], expected[kMeanEntry]);
}

}  // namespace
}  // namespace engine
