// The pairs tested in process: the same tables on any number of threads,
// the pairs tested at once, and a failure or a cancel that stops the rest.
#include "embed/pairs_table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "api/causality_run.h"
#include "embed/user_error.h"

namespace embed {
namespace {

// Series that wander and feed each other a little, `periods` long; series
// `sparse`, when given, has a value in every tenth period only.
SeriesColumns panel(int series, int periods, int sparse = -1) {
  SeriesColumns columns;
  for (int s = 0; s < series; ++s) {
    columns.names.push_back("s" + std::to_string(s));
    std::vector<double>& v = columns.values.emplace_back();
    double level = 0;
    for (int t = 0; t < periods; ++t) {
      level = 0.5 * level + std::sin(0.7 * t * (s + 1) + s) + 0.3 * std::cos(1.3 * t);
      v.push_back(s == sparse && t % 10 != 0 ? std::numeric_limits<double>::quiet_NaN() : level);
    }
  }
  return columns;
}

pairs::PairsOptions options(int numsim, int window) {
  pairs::PairsOptions o;
  o.lags = 2;
  o.numsim = numsim;
  if (window > 0) o.window = window;
  return o;
}

RunSettings on(int threads) {
  RunSettings s;
  s.threads = threads;
  return s;
}

double seconds_of(auto&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(PairsTables, AreTheSameOnAnyNumberOfThreads) {
  const struct {
    int series, periods, numsim, window;
  } cases[] = {{5, 80, 19, 40}, {9, 60, 0, 0}, {2, 50, 49, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.series) + " series, numsim " + std::to_string(c.numsim));
    const SeriesColumns columns = panel(c.series, c.periods);
    const pairs::PairsOptions o = options(c.numsim, c.window);
    const PairsTables one = pairs_tables(columns, o, on(1));
    const std::size_t pairs = static_cast<std::size_t>(c.series * (c.series - 1));
    EXPECT_GT(one.results.size(), pairs * 20);
    for (const int threads : {3, 0}) {
      const PairsTables tables = pairs_tables(columns, o, on(threads));
      EXPECT_EQ(tables.results, one.results) << threads;
      EXPECT_EQ(tables.summary, one.summary) << threads;
    }
  }
}

// Pair 0 (s1 -> s0) is slow, pair 1 (s2 -> s0) fails at once: tested at
// once, the failure stops pair 0 in its bootstrap, so that the whole run
// takes a small part of what pair 0 alone takes; tested one after the
// other, pair 0 would be finished first. The line told is pair 1's all the
// same, the first failure in the pairs' order.
TEST(PairsTables, AFailureStopsThePairsBeingTested) {
  const pairs::PairsOptions slow = options(499, 40);
  const double both_slow = seconds_of([&] { pairs_tables(panel(2, 120), slow, on(2)); });
  std::string told;
  const double failed = seconds_of([&] {
    try {
      pairs_tables(panel(3, 120, 2), slow, on(2));
    } catch (const UserError& e) {
      told = e.what();
    }
  });
  EXPECT_TRUE(told.starts_with("pair s2 -> s0: ")) << told;
  EXPECT_LT(failed, both_slow / 8) << failed << " s against " << both_slow << " s";
}

TEST(PairsTables, StopOnceTheirTokenIsCancelled) {
  engine::CancelToken cancel;
  cancel.cancel();
  RunSettings settings = on(2);
  settings.cancel = &cancel;
  for (const int numsim : {0, 99}) {
    EXPECT_THROW(pairs_tables(panel(4, 60), options(numsim, 0), settings), api::Cancelled)
        << numsim;
  }
}

}  // namespace
}  // namespace embed
