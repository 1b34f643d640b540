// SPLITSTATS against statistics rebuilt here from fresh fits on copied rows.
#include "engine/split_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/engine_test_support.h"
#include "engine/one_sample.h"
#include "numeric/incomplete_beta.h"

namespace engine {
namespace {

using test_support::bits;
using test_support::Design;
using test_support::fit_parts;
using test_support::fit_rows;
using test_support::PartFits;
using test_support::residual;
using test_support::split_f;
using test_support::Splits;
using test_support::ulps;

double driver(int t) { return static_cast<double>((t * 7 + 20) % 13 - 6) / 3.0; }
double noise(int t) { return static_cast<double>((t * 11) % 17 - 8) / 7.0; }

// y(t) = 0.4 y(t-1) + 1 + 0.3 z(t-1) - 0.2 z(t-2) + e(t): a lag of y, a
// constant and two lags of z as the causing variables.
std::unique_ptr<Design> lagged_design(int n) {
  auto d = std::make_unique<Design>(n, 4, 1, 2);
  double previous = 0.5;
  for (int t = 1; t <= n; ++t) {
    d->x(t, 1) = previous;
    d->x(t, 2) = 1.0;
    d->x(t, 3) = driver(t - 1);
    d->x(t, 4) = driver(t - 2);
    d->y(t) = 0.4 * previous + 1.0 + 0.3 * driver(t - 1) - 0.2 * driver(t - 2) + noise(t);
    previous = d->y(t);
  }
  return d;
}

// A constant and one causing variable whose effect flips sign halfway, so
// that each part's unrestricted fit predicts the other part worse than the
// restricted one does.
std::unique_ptr<Design> break_design(int n) {
  auto d = std::make_unique<Design>(n, 2, 0, 1);
  for (int t = 1; t <= n; ++t) {
    d->x(t, 1) = 1.0;
    d->x(t, 2) = driver(t);
    d->y(t) = 1.0 + (t <= n / 2 ? 1.0 : -1.0) * driver(t) + 0.5 * noise(t);
  }
  return d;
}

// Only a causing variable: the restricted model has no regressors at all.
std::unique_ptr<Design> causing_only_design(int n) {
  auto d = std::make_unique<Design>(n, 1, 0, 1);
  for (int t = 1; t <= n; ++t) {
    d->x(t, 1) = driver(t) + 0.25;
    d->y(t) = 0.8 * d->x(t, 1) + noise(t);
  }
  return d;
}

// A lag, a constant and one causing variable.
std::unique_ptr<Design> short_design(int n) {
  auto d = std::make_unique<Design>(n, 3, 1, 1);
  double previous = -0.25;
  for (int t = 1; t <= n; ++t) {
    d->x(t, 1) = previous;
    d->x(t, 2) = 1.0;
    d->x(t, 3) = driver(t - 1);
    d->y(t) = 0.3 * previous + 0.5 + 0.6 * driver(t - 1) + noise(t);
    previous = d->y(t);
  }
  return d;
}

// The size of the workspace that serves exactly this design.
DesignSize size_of(const Design& d, const Splits& s) {
  return {d.n, d.numreg, s.settings.nsplit()};
}

struct StatsRun {
  std::unique_ptr<SplitStatsWorkspace> work;
  std::unique_ptr<RestrictedFit> saved = std::make_unique<RestrictedFit>();
  StatisticsRow row = make_row();

  explicit StatsRun(DesignSize size) : work(std::make_unique<SplitStatsWorkspace>(size)) {}
  StatsRun(const Design& d, const Splits& s) : StatsRun(size_of(d, s)) {}

  void compute(const Design& d, const Splits& s, int replication = 0,
               SampleOutput* output = nullptr, SplitTestResult* result = nullptr) {
    SPLITSTATS(d.view(), s.settings, replication, output, saved.get(), *work, row.data(), result);
  }
};

float ssr_of_fit(const Design& d, int m) {
  auto result = std::make_unique<numeric::OlsResult>();
  auto work = std::make_unique<numeric::OlsWorkspace>();
  auto copy = d.rows(1, d.n);
  numeric::OLS(copy->view().y, copy->view().x, copy->view().ld, d.n, m, *result, *work);
  return result->ssr;
}

// Checks every F(tau) of the row against fits made here on copied rows and
// returns them in ascending tau. The first parts' coefficients must agree
// bit for bit; the second parts' sums run in another order and may differ in
// the last bits, so F is compared exactly where they agree and within a
// tight tolerance elsewhere. With the engine's own second-part
// coefficients, the cross residuals and F must come out exactly.
std::vector<float> expect_split_statistics(const Design& d, const Splits& s, const StatsRun& run) {
  std::vector<float> values;
  for (int tau = s.settings.taumin; tau <= s.settings.taumax; ++tau) {
    SCOPED_TRACE(testing::Message() << "tau = " << tau);
    const PartFits fresh = fit_parts(d, tau);
    const float* ua = run.work->fits.prefix_u(tau);
    const float* ra = run.work->fits.prefix_r(tau);
    const float* ub = run.work->fits.suffix_u(s.settings, tau);
    const float* rb = run.work->fits.suffix_r(s.settings, tau);
    bool second_parts_exact = true;
    for (int j = 0; j < d.numreg; ++j) {
      EXPECT_EQ(bits(ua[j]), bits(fresh.ua[j])) << "column " << j + 1;
      EXPECT_LE(ulps(ub[j], fresh.ub[j]), 4) << "column " << j + 1;
      second_parts_exact = second_parts_exact && ub[j] == fresh.ub[j];
    }
    for (int j = 0; j < d.restricted(); ++j) {
      EXPECT_EQ(bits(ra[j]), bits(fresh.ra[j])) << "column " << j + 1;
      EXPECT_LE(ulps(rb[j], fresh.rb[j]), 4) << "column " << j + 1;
      second_parts_exact = second_parts_exact && rb[j] == fresh.rb[j];
    }
    const float f = run.row[split_entry(tau)];
    const PartFits engine_b{fresh.ua, fresh.ra, std::vector<float>(ub, ub + d.numreg),
                            std::vector<float>(rb, rb + d.restricted())};
    EXPECT_EQ(bits(f), bits(split_f(d, tau, engine_b)));
    const float expected = split_f(d, tau, fresh);
    if (second_parts_exact) {
      EXPECT_EQ(bits(f), bits(expected)) << f << " vs " << expected;
    } else {
      EXPECT_NEAR(f, expected, 1e-5f * std::fabs(expected)) << f << " vs " << expected;
    }
    EXPECT_TRUE(std::isfinite(f));
    values.push_back(f);
  }
  return values;
}

// MSE-F of horizon p from fresh fits on observations 1 .. t for the origins
// t = n - p .. n - 1, each forecasting observation t + 1.
float reference_mse_f(const Design& d, int p) {
  float sse_u = 0.0f;
  for (int t = d.n - p; t < d.n; ++t) {
    float e = residual(d, t + 1, fit_rows(d, 1, t, d.numreg).data(), d.numreg);
    sse_u += e * e;
  }
  float sse_r = 0.0f;
  for (int t = d.n - p; t < d.n; ++t) {
    float e = residual(d, t + 1, fit_rows(d, 1, t, d.restricted()).data(), d.restricted());
    sse_r += e * e;
  }
  return static_cast<float>(p) * ((sse_r - sse_u) / sse_u);
}

struct Horizon {
  int p;
  int entry;
};
constexpr Horizon kHorizons[] = {{5, 2}, {10, 27}, {20, 26}, {40, 25}, {100, 24}};

// Every qualifying horizon (p < n - k) equals its reference exactly; the
// others hold NaN.
void expect_mse_f(const Design& d, const StatisticsRow& row) {
  for (const Horizon& h : kHorizons) {
    SCOPED_TRACE(testing::Message() << "P = " << h.p);
    const float value = row[h.entry];
    if (h.p < d.n - d.numreg) {
      EXPECT_EQ(bits(value), bits(reference_mse_f(d, h.p))) << value;
      EXPECT_TRUE(std::isfinite(value));
    } else {
      EXPECT_TRUE(std::isnan(value)) << value;
    }
  }
}

TEST(SplitStatsTest, SplitStatisticsEqualCrossFitsOfFreshPartFits) {
  auto d = lagged_design(30);
  Splits s(9, 21);
  StatsRun run(*d, s);
  run.compute(*d, s);
  std::vector<float> f = expect_split_statistics(*d, s, run);
  // The mean weights every split point by 1/13, summed in ascending tau.
  float mean = 0.0f;
  for (int tau = 9; tau <= 21; ++tau) mean += s.weight[tau] * f[tau - 9];
  EXPECT_EQ(bits(run.row[kMeanEntry]), bits(mean));
}

TEST(SplitStatsTest, InSampleFComesFromTheFullSampleFits) {
  auto d = lagged_design(30);
  Splits s(9, 21);
  const float ssr_u = ssr_of_fit(*d, 4);
  const float ssr_r = ssr_of_fit(*d, 2);
  const float f = ((ssr_r - ssr_u) / 2.0f) / (ssr_u / 26.0f);
  ASSERT_GT(f, 0.0f);

  StatsRun sample(*d, s);
  SplitTestResult result;
  sample.compute(*d, s, 0, nullptr, &result);
  EXPECT_EQ(bits(sample.row[kUsualFEntry]), bits(f));
  EXPECT_EQ(bits(sample.row[kUsualFTheoryEntry]), bits(f));
  EXPECT_EQ(bits(result.usualF), bits(f));
  EXPECT_EQ(bits(result.pval[kUsualFTheoryEntry]), bits(numeric::FPROB(f, 2, 26).value));

  // A generated sample's row gets entry 29 only; entry 28 is never formed.
  StatsRun generated(*d, s);
  std::fill(generated.row.begin(), generated.row.end(), -7.0f);
  generated.compute(*d, s, 4);
  EXPECT_EQ(bits(generated.row[kUsualFEntry]), bits(f));
  EXPECT_EQ(generated.row[kUsualFTheoryEntry], -7.0f);
}

TEST(SplitStatsTest, SingleSplitPointGivesItsStatisticForEveryOrderStatistic) {
  auto d = lagged_design(30);
  Splits s(15, 15);
  s.weight[15] = 0.3f;
  StatsRun run(*d, s);
  run.compute(*d, s);
  const float f = run.row[split_entry(15)];
  EXPECT_EQ(bits(f), bits(split_f(*d, 15, fit_parts(*d, 15))));
  for (int i = kFirstQuantileEntry; i < kFirstQuantileEntry + 21; ++i) {
    EXPECT_EQ(bits(run.row[i]), bits(f)) << "entry " << i;
  }
  EXPECT_EQ(bits(run.row[kMeanEntry]), bits(0.3f * f));
}

TEST(SplitStatsTest, NegativeSplitStatisticsEnterOrderStatisticsAndMean) {
  auto d = break_design(30);
  Splits s(7, 23);
  StatsRun run(*d, s);
  run.compute(*d, s);
  std::vector<float> f = expect_split_statistics(*d, s, run);
  std::vector<float> sorted = f;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_LT(sorted.front(), 0.0f);
  // 17 split points: the median sits at position 0.5 * 18 = 9 exactly.
  EXPECT_EQ(bits(run.row[3]), bits(sorted.front()));
  EXPECT_EQ(bits(run.row[13]), bits(sorted[8]));
  EXPECT_EQ(bits(run.row[23]), bits(sorted.back()));
  for (int i = 4; i <= 23; ++i) EXPECT_LE(run.row[i - 1], run.row[i]) << "entry " << i;
  float mean = 0.0f;
  for (int tau = 7; tau <= 23; ++tau) mean += s.weight[tau] * f[tau - 7];
  EXPECT_EQ(bits(run.row[kMeanEntry]), bits(mean));
}

TEST(SplitStatsTest, MseFEqualsRecursiveForecastsFromFreshFits) {
  // n - k = 26: the horizons 5, 10 and 20 qualify, 40 and 100 do not.
  auto d = lagged_design(30);
  Splits s(9, 21);
  StatsRun run(*d, s);
  run.compute(*d, s);
  expect_mse_f(*d, run.row);
}

TEST(SplitStatsTest, HorizonsQualifyOnlyBelowTheResidualDegreesOfFreedom) {
  // n - k = 11: only 5 and 10 qualify.
  auto small = short_design(14);
  Splits s_small(5, 9);
  StatsRun run_small(*small, s_small);
  run_small.compute(*small, s_small);
  EXPECT_TRUE(std::isfinite(run_small.row[2]));
  EXPECT_TRUE(std::isfinite(run_small.row[27]));
  for (int entry : {24, 25, 26}) EXPECT_TRUE(std::isnan(run_small.row[entry])) << entry;
  expect_mse_f(*small, run_small.row);

  // n - k = 100: every horizon but 100 qualifies.
  auto large = short_design(103);
  Splits s_large(10, 93);
  StatsRun run_large(*large, s_large);
  run_large.compute(*large, s_large);
  EXPECT_TRUE(std::isnan(run_large.row[24]));
  EXPECT_TRUE(std::isfinite(run_large.row[25]));
  expect_mse_f(*large, run_large.row);
}

TEST(SplitStatsTest, RowsDoNotDependOnTheWorkspaceOrItsHistory) {
  auto a = lagged_design(30);
  auto b = break_design(40);
  Splits s_a(9, 21);
  Splits s_b(7, 33);
  SampleOutput output;

  // One workspace large enough for both designs (its strides are not a's),
  // and two cut exactly to a.
  StatsRun first(DesignSize{40, 4, 27});
  first.compute(*a, s_a, 0, &output);
  const StatisticsRow printed = first.row;
  first.compute(*b, s_b, 1);
  first.row = make_row();
  first.compute(*a, s_a, 2);
  StatsRun fresh(*a, s_a);
  fresh.compute(*a, s_a, 2);
  StatsRun again(*a, s_a);
  again.compute(*a, s_a, 2);
  again.compute(*a, s_a, 2);

  for (std::size_t i = 1; i < printed.size(); ++i) {
    if (i == kUsualFTheoryEntry) continue;  // formed for replication 0 only
    EXPECT_EQ(bits(first.row[i]), bits(printed[i])) << "entry " << i;
    EXPECT_EQ(bits(fresh.row[i]), bits(printed[i])) << "entry " << i;
    EXPECT_EQ(bits(again.row[i]), bits(printed[i])) << "entry " << i;
  }
}

TEST(SplitStatsTest, RestrictedModelWithoutRegressors) {
  auto d = causing_only_design(30);
  Splits s(6, 24);
  StatsRun run(*d, s);
  run.compute(*d, s);
  const float ssr_u = ssr_of_fit(*d, 1);
  float ssr_r = 0.0f;
  for (int t = 1; t <= 30; ++t) ssr_r += static_cast<float>(d->y(t)) * static_cast<float>(d->y(t));
  EXPECT_EQ(bits(run.row[kUsualFEntry]), bits((ssr_r - ssr_u) / 1.0f / (ssr_u / 29.0f)));
  expect_split_statistics(*d, s, run);
  expect_mse_f(*d, run.row);
}

// The quantile of the sorted values at level p: the order statistics at
// position p (n + 1) interpolated in double, the upper one first.
double reference_quantile(const std::vector<double>& sorted, double p) {
  const int n = static_cast<int>(sorted.size());
  if (n == 1) return sorted[0];
  if (p >= 1.0) return sorted.back();
  if (p <= 0.0) return sorted.front();
  const double at = p * static_cast<double>(n + 1);
  const int below = static_cast<int>(at);
  const double f = at - static_cast<double>(below);
  const double lower = sorted[static_cast<std::size_t>(std::clamp(below, 1, n) - 1)];
  const double upper = sorted[static_cast<std::size_t>(std::min(below + 1, n) - 1)];
  return upper * f + (1.0 - f) * lower;
}

// A sample's own row in double precision.
struct DoubleRun {
  test_support::SplitsOf<double> splits;
  const TestSettingsOf<double>& settings = splits.settings;
  const std::vector<double>& weight = splits.weight;
  std::unique_ptr<SplitStatsWorkspaceOf<double>> work;
  std::unique_ptr<RestrictedFitOf<double>> saved = std::make_unique<RestrictedFitOf<double>>();
  StatisticsRowOf<double> row = make_row<double>();
  SplitTestResult result;

  DoubleRun(const Design& d, int taumin, int taumax)
      : splits(taumin, taumax),
        work(std::make_unique<SplitStatsWorkspaceOf<double>>(
            DesignSize{d.n, d.numreg, taumax - taumin + 1})) {
    SPLITSTATS(d.view(), settings, 0, nullptr, saved.get(), *work, row.data(), &result);
  }
};

double ssr_of_double_fit(const Design& d, int m) {
  auto result = std::make_unique<numeric::BasicOlsResult<double>>();
  auto work = std::make_unique<numeric::BasicOlsWorkspace<double>>();
  auto copy = d.rows(1, d.n);
  numeric::OLS(copy->view().y, copy->view().x, copy->view().ld, d.n, m, *result, *work);
  return result->ssr;
}

double reference_double_mse_f(const Design& d, int p) {
  double sse_u = 0.0;
  for (int t = d.n - p; t < d.n; ++t) {
    const double e = residual(d, t + 1, fit_rows<double>(d, 1, t, d.numreg).data(), d.numreg);
    sse_u += e * e;
  }
  double sse_r = 0.0;
  for (int t = d.n - p; t < d.n; ++t) {
    const double e =
        residual(d, t + 1, fit_rows<double>(d, 1, t, d.restricted()).data(), d.restricted());
    sse_r += e * e;
  }
  return static_cast<double>(p) * ((sse_r - sse_u) / sse_u);
}

struct DoubleCase {
  const char* name;
  std::unique_ptr<Design> (*design)(int);
  int n;
  int taumin;
  int taumax;
};

const DoubleCase kDoubleCases[] = {
    {"a lag, a constant and two causing lags", lagged_design, 30, 9, 21},
    {"an effect that flips sign", break_design, 30, 7, 23},
    {"no restricted regressor", causing_only_design, 30, 6, 24},
    {"every horizon but 100", short_design, 103, 10, 93},
};

// In double every statistic is the plain double computation: coefficients of
// double solves, residuals that stay double, sums in ascending order.
TEST(SplitStatsDoubleTest, EveryStatisticIsTheDoubleComputationOfFreshFits) {
  for (const DoubleCase& c : kDoubleCases) {
    SCOPED_TRACE(c.name);
    const auto d = c.design(c.n);
    const DoubleRun run(*d, c.taumin, c.taumax);
    const TestScheme& s = run.settings;

    std::vector<double> f;
    int beyond_single = 0;
    for (int tau = c.taumin; tau <= c.taumax; ++tau) {
      SCOPED_TRACE(testing::Message() << "tau = " << tau);
      const test_support::PartFitsOf<double> fresh = fit_parts<double>(*d, tau);
      const double* ub = run.work->fits.suffix_u(s, tau);
      const double* rb = run.work->fits.suffix_r(s, tau);
      for (int j = 0; j < d->numreg; ++j) {
        EXPECT_EQ(run.work->fits.prefix_u(tau)[j], fresh.ua[j]) << "column " << j + 1;
        EXPECT_NEAR(ub[j], fresh.ub[j], 1e-12 * std::fabs(fresh.ub[j])) << "column " << j + 1;
      }
      for (int j = 0; j < d->restricted(); ++j) {
        EXPECT_EQ(run.work->fits.prefix_r(tau)[j], fresh.ra[j]) << "column " << j + 1;
        EXPECT_NEAR(rb[j], fresh.rb[j], 1e-12 * std::fabs(fresh.rb[j])) << "column " << j + 1;
      }
      const double value = run.row[split_entry(tau)];
      const test_support::PartFitsOf<double> engine_b{
          fresh.ua, fresh.ra, std::vector<double>(ub, ub + d->numreg),
          std::vector<double>(rb, rb + d->restricted())};
      EXPECT_EQ(value, split_f(*d, tau, engine_b));
      const double expected = split_f(*d, tau, fresh);
      EXPECT_NEAR(value, expected, 1e-10 * std::fabs(expected));
      beyond_single += static_cast<double>(static_cast<float>(value)) != value ? 1 : 0;
      f.push_back(value);
    }
    // Not single values widened: the statistics carry double's digits.
    EXPECT_GT(beyond_single, 0);

    const double ssr_u = ssr_of_double_fit(*d, d->numreg);
    const double ssr_r = ssr_of_double_fit(*d, d->restricted());
    const int df_den = d->n - d->numreg;
    const double usual = ((ssr_r - ssr_u) / d->numcause) / (ssr_u / df_den);
    EXPECT_EQ(run.row[kUsualFEntry], usual);
    EXPECT_EQ(run.row[kUsualFTheoryEntry], usual);
    EXPECT_EQ(run.result.usualF, usual);
    EXPECT_EQ(run.result.pval[kUsualFTheoryEntry],
              numeric::FPROB(usual, d->numcause, df_den).value);

    for (const Horizon& h : kHorizons) {
      SCOPED_TRACE(testing::Message() << "P = " << h.p);
      if (h.p < df_den) {
        EXPECT_EQ(run.row[h.entry], reference_double_mse_f(*d, h.p));
      } else {
        EXPECT_TRUE(std::isnan(run.row[h.entry]));
      }
    }

    double mean = 0.0;
    for (int tau = c.taumin; tau <= c.taumax; ++tau) mean += run.weight[tau] * f[tau - c.taumin];
    EXPECT_EQ(run.row[kMeanEntry], mean);
    std::vector<double> sorted = f;
    std::sort(sorted.begin(), sorted.end());
    for (int j = 0; j < kNumQuantiles; ++j) {
      // 5j / 100 is the double nearest the decimal level.
      EXPECT_EQ(run.row[quantile_entry(j)], reference_quantile(sorted, 5.0 * j / 100.0))
          << "level " << 5 * j << " %";
    }
  }
}

// The same statistics in single precision differ from the double ones by
// what single rounding leaves: a few parts in a million on these samples.
TEST(SplitStatsDoubleTest, AgreesWithSinglePrecisionToItsRounding) {
  for (const DoubleCase& c : kDoubleCases) {
    SCOPED_TRACE(c.name);
    const auto d = c.design(c.n);
    const DoubleRun in_double(*d, c.taumin, c.taumax);
    Splits s(c.taumin, c.taumax);
    StatsRun in_single(*d, s);
    in_single.compute(*d, s);
    double worst = 0.0;
    std::vector<int> entries = {kUsualFEntry, kMeanEntry};
    for (const Horizon& h : kHorizons) entries.push_back(h.entry);
    for (int j = 0; j < kNumQuantiles; ++j) entries.push_back(quantile_entry(j));
    for (int tau = c.taumin; tau <= c.taumax; ++tau) entries.push_back(split_entry(tau));
    for (int entry : entries) {
      const double single = in_single.row[entry];
      const double precise = in_double.row[entry];
      if (std::isnan(single) || std::isnan(precise)) {
        EXPECT_EQ(std::isnan(single), std::isnan(precise)) << "entry " << entry;
        continue;
      }
      worst = std::max(worst, std::fabs(single - precise) / std::max(std::fabs(precise), 1.0));
    }
    std::printf("%s: largest difference %.3g\n", c.name, worst);
    EXPECT_LT(worst, 1e-5);
  }
}

}  // namespace
}  // namespace engine
