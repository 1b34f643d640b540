// The bootstrap tests keep their size: under the null, a test at 5 % rejects
// about 5 % of the time, in either precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "api/causality_run.h"
#include "engine/statistics_row.h"

namespace api {
namespace {

constexpr int kDataSets = 1000;
constexpr int kObservations = 100;
constexpr int kLags = 2;
// The one seed everything comes from: the data sets and each one's bootstrap seed.
constexpr std::uint64_t kSeed = 20261226;

// The statistics judged, each rejecting when its bootstrap p-value is below 5 %.
struct Judged {
  const char* name;
  int entry;
};
constexpr Judged kJudged[] = {{"usual F", engine::kUsualFEntry},
                              {"mean of F(tau)", engine::kMeanEntry},
                              {"MSE-F over 20 periods", engine::mse_f_entry(20)}};
constexpr int kNumJudged = 3;

// y an AR(1) and x an independent AR(1), regressed as y on two lags of
// itself, a constant and two lags of x: x does not cause y.
TestDesign null_design(std::mt19937_64& random) {
  std::normal_distribution<double> normal;
  const int burn_in = 50, length = burn_in + kLags + kObservations;
  std::vector<double> y(length), x(length);
  for (int t = 1; t < length; ++t) {
    y[t] = 0.5 * y[t - 1] + normal(random);
    x[t] = 0.5 * x[t - 1] + normal(random);
  }
  TestDesign d;
  const int first = burn_in + kLags;
  d.y.assign(y.begin() + first, y.end());
  auto lagged = [&](const std::vector<double>& series, int lag) {
    d.x.insert(d.x.end(), series.begin() + first - lag, series.end() - lag);
  };
  lagged(y, 1);
  lagged(y, 2);
  d.x.insert(d.x.end(), kObservations, 1.0);
  lagged(x, 1);
  lagged(x, 2);
  d.names = {"y", "y_1", "y_2", "const", "x_1", "x_2"};
  d.numlag = kLags;
  d.numcause = 2;
  return d;
}

struct DataSet {
  TestDesign design;
  std::int32_t iseed;
};

std::vector<DataSet> null_data_sets() {
  std::mt19937_64 random(kSeed);
  std::uniform_int_distribution<std::int32_t> seeds(1, 99999);
  std::vector<DataSet> sets;
  for (int i = 0; i < kDataSets; ++i) {
    TestDesign design = null_design(random);
    sets.push_back({std::move(design), seeds(random)});
  }
  return sets;
}

TestOptions size_options(numeric::Precision precision, std::int32_t iseed) {
  TestOptions o;
  o.numsim = 199;
  o.iwild = 0;
  o.mindf = 10;
  o.iseed = iseed;
  o.threads = 1;
  o.precision = precision;
  return o;
}

// How many data sets each statistic rejects, the data sets shared among threads.
std::vector<int> rejections(const std::vector<DataSet>& sets, numeric::Precision precision) {
  const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::future<std::vector<int>>> parts;
  for (int part = 0; part < threads; ++part) {
    parts.push_back(std::async(std::launch::async, [&, part] {
      std::vector<int> counts(kNumJudged, 0);
      for (std::size_t i = static_cast<std::size_t>(part); i < sets.size();
           i += static_cast<std::size_t>(threads)) {
        const TestResults results =
            run_test(sets[i].design, size_options(precision, sets[i].iseed));
        for (int j = 0; j < kNumJudged; ++j) {
          if (results.full_sample.test.pval[kJudged[j].entry] < 0.05) ++counts[j];
        }
      }
      return counts;
    }));
  }
  std::vector<int> total(kNumJudged, 0);
  for (auto& part : parts) {
    const std::vector<int> counts = part.get();
    for (int j = 0; j < kNumJudged; ++j) total[j] += counts[j];
  }
  return total;
}

class BootstrapSize : public testing::TestWithParam<numeric::Precision> {};

TEST_P(BootstrapSize, RejectsAboutFivePercentUnderTheNull) {
#ifdef QUORVANTELIS_SANITIZED
  GTEST_SKIP() << "a thousand bootstraps are for the optimised build";
#endif
  RecordProperty("seed", std::to_string(kSeed));
  const std::vector<int> counts = rejections(null_data_sets(), GetParam());
  for (int j = 0; j < kNumJudged; ++j) {
    const double rate = counts[j] / static_cast<double>(kDataSets);
    EXPECT_GE(rate, 0.03) << kJudged[j].name << ", seed " << kSeed;
    EXPECT_LE(rate, 0.07) << kJudged[j].name << ", seed " << kSeed;
    std::printf("%s: %s rejects %d of %d\n",
                GetParam() == numeric::Precision::kSingle ? "single" : "double", kJudged[j].name,
                counts[j], kDataSets);
  }
}

INSTANTIATE_TEST_SUITE_P(Precisions, BootstrapSize,
                         testing::Values(numeric::Precision::kSingle, numeric::Precision::kDouble),
                         [](const testing::TestParamInfo<numeric::Precision>& param) {
                           return param.param == numeric::Precision::kSingle ? "Single" : "Double";
                         });

}  // namespace
}  // namespace api
