// SPLITTEST on a small sample: the result entries it fills and the split-point tables it prints.
#include "engine/one_sample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_test_support.h"
#include "engine/split_stats.h"
#include "numeric/incomplete_beta.h"

namespace engine {
namespace {

using test_support::bits;
using test_support::CapturedReport;
using test_support::Design;
using test_support::fit_parts;
using test_support::PartFits;
using test_support::Splits;

// y(t) = 0.3 y(t-1) + 0.5 + 0.1 z(t-1) + e(t) over 20 periods; columns: the
// lag, a constant and z(t-1) as the causing variable. With mindf = 3 the
// split points are 6 .. 14.
std::unique_ptr<Design> small_design() {
  auto d = std::make_unique<Design>(20, 3, 1, 1);
  d->names = {"y       ", "ylag1   ", "const   ", "zlag1   "};
  // Both this and the noise term are remainders of non-negative numbers, so the data are the same
  // on every run: z lies in -2 .. 2, and z(0) = (20 % 13 - 6) / 3 = 1/3 goes into row 1.
  auto z = [](int t) { return static_cast<double>((t * 7 + 20) % 13 - 6) / 3.0; };
  double previous = 0.75;
  for (int t = 1; t <= 20; ++t) {
    d->x(t, 1) = previous;
    d->x(t, 2) = 1.0;
    d->x(t, 3) = z(t - 1);
    d->y(t) = 0.3 * previous + 0.5 + 0.1 * z(t - 1) + static_cast<double>((t * 11) % 17 - 8) / 7.0;
    // Read back from the design, so that the next row's lag is the very value stored as y(t).
    previous = d->y(t);
  }
  return d;
}

// The widths in the layouts used here are minimums, so a longer number widens the field; text
// beyond 63 characters would be cut.
std::string c_field(const char* layout, double a) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, layout, a);
  return buffer;
}

// A coefficient as the split tables print it: 0.5 gives " 0.5000" and -0.5 gives "-0.5000", both 7
// wide.
std::string f74(float v) { return c_field("%7.4f", static_cast<double>(v)); }

// One complete SPLITTEST run, made in the constructor from a fixed seed, so that each test starts
// from the same finished result and report.
struct Tested {
  std::unique_ptr<Design> d = small_design();
  // Split points 6 .. 14, which are 14 - 6 + 1 = 9, and 20 bootstrap samples, which make the
  // bootstrap p-values multiples of 1/20.
  Splits s{6, 14, 20, 0, 0};
  SplitTestResult result;
  CapturedReport report;

  Tested() {
    // 55 marks the entries SPLITTEST does not write; no p-value can equal it.
    std::fill(result.stat.begin(), result.stat.end(), 55.0f);
    std::fill(result.pval.begin(), result.pval.end(), 55.0f);
    numeric::GeneratorState generators;
    numeric::seed_generators(generators, 2024);
    report::RecordWriter console = report::RecordWriter::console();
    SPLITTEST(d->view(), s.settings, generators, report.writer(), console, result);
  }
};

TEST(SplitTestTest, FillsTheSampleEntriesAndLeavesTheOthers) {
  Tested tested;
  const Design& d = *tested.d;
  const SplitTestResult& result = tested.result;

  // The sample's row, computed on its own.
  auto work = std::make_unique<SplitStatsWorkspace>(DesignSize{20, 3, 9});
  auto fit = std::make_unique<RestrictedFit>();
  StatisticsRow row = make_row();
  SplitTestResult own;
  // Replication 0 also sets entry 28 and the usual F in `own`; without an output nothing is
  // printed.
  SPLITSTATS(d.view(), tested.s.settings, 0, nullptr, fit.get(), *work, row.data(), &own);

  // Bits rather than values are compared, because entries 24 .. 26 are NaN here and a NaN never
  // equals itself.
  for (int i = 1; i <= 29; ++i) EXPECT_EQ(bits(result.stat[i]), bits(row[i])) << "entry " << i;
  for (int tau = 6; tau <= 14; ++tau) {
    const auto i = split_entry(tau);
    EXPECT_EQ(bits(result.stat[i]), bits(row[i])) << "tau " << tau;
    EXPECT_GE(result.pval[i], 0.0f) << "tau " << tau;
    EXPECT_LE(result.pval[i], 1.0f) << "tau " << tau;
  }
  EXPECT_EQ(bits(result.usualF), bits(own.usualF));
  EXPECT_EQ(bits(result.stat[28]), bits(result.usualF));
  EXPECT_EQ(bits(result.stat[29]), bits(result.usualF));
  // Entry 28 takes its p-value from the F distribution with 1 causing variable and 20 - 3 = 17
  // degrees of freedom; entry 29 holds the same F with a bootstrap p-value.
  EXPECT_EQ(bits(result.pval[28]), bits(numeric::FPROB(static_cast<float>(result.usualF), 1, 17).value));
  // n - k = 17: the horizons 20, 40 and 100 do not qualify.
  for (int i : {24, 25, 26}) {
    EXPECT_TRUE(std::isnan(result.stat[i])) << i;
    EXPECT_TRUE(std::isnan(result.pval[i])) << i;
  }
  for (int i : {1, 2, 3, 13, 23, 27, 29}) {
    const auto p = static_cast<float>(result.pval[i]);
    // A share of 20 samples survives the rounding unchanged: 0.35 becomes 7, then 7/20 again.
    // Entry 28 is not in the list because its p-value is no such share.
    EXPECT_EQ(bits(p), bits(std::round(p * 20.0f) / 20.0f)) << "entry " << i << ": " << p;
  }
  // The first entries past the summary ones, and split points on both sides of 6 .. 14, the
  // nearest being 5 and 15.
  for (int i : {30, 31, 32, split_entry(1), split_entry(5), split_entry(15), split_entry(20)}) {
    EXPECT_EQ(result.stat[i], 55.0f) << "entry " << i;
    EXPECT_EQ(result.pval[i], 55.0f) << "entry " << i;
  }
}

TEST(SplitTestTest, PrintsEverySplitPointsTableAndStatisticInOrder) {
  Tested tested;
  const Design& d = *tested.d;
  const SplitTestResult& result = tested.result;
  const std::vector<std::string> lines = tested.report.lines();

  // The regression printout first, then the in-sample test.
  std::size_t in_sample = 0;
  // Without the heading the loop ends at lines.size(), and the assertion below stops the test
  // before any line is indexed.
  while (in_sample < lines.size() &&
         lines[in_sample] != "Usual insample test for null of no Granger causality:")
    ++in_sample;
  ASSERT_LT(in_sample + 4, lines.size());
  EXPECT_EQ(lines[1], "Unrestricted Model");
  EXPECT_EQ(lines[in_sample - 1], "");
  EXPECT_EQ(lines[in_sample + 1],
            "             F =     " + c_field("%8.4f", static_cast<double>(result.usualF)));
  EXPECT_EQ(lines[in_sample + 2],
            "             P =     " + c_field("%8.4f", static_cast<double>(result.pval[28])));
  EXPECT_EQ(lines[in_sample + 3], "");
  EXPECT_EQ(lines[in_sample + 4], "");

  // Each split point: an empty line, the heading, k coefficient rows and
  // its F line, one block after the other.
  std::size_t next = in_sample + 5;
  for (int tau = 6; tau <= 14; ++tau) {
    SCOPED_TRACE(testing::Message() << "tau = " << tau);
    ASSERT_LE(next + 5, lines.size());
    EXPECT_EQ(lines[next], "");
    EXPECT_EQ(lines[next + 1], "            first sample          second sample");
    // Names are padded to 8 characters, so name and separating space make up the first 9 of each
    // row.
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(lines[next + 1 + j].substr(0, 9), d.names[j] + " ");
    char itau[64];
    std::snprintf(itau, sizeof itau, "For itau = %5d F statistic =%20.6f", tau,
                  static_cast<double>(result.stat[split_entry(tau)]));
    EXPECT_EQ(lines[next + 5], itau);
    if (tau == 6 || tau == 14) {
      // The first and the last split point, from fits made here.
      const PartFits p = fit_parts(d, tau);
      for (std::size_t j = 0; j < 2; ++j) {
        EXPECT_EQ(lines[next + 2 + j], d.names[j + 1] + " " + f74(p.ua[j]) + "   " + f74(p.ra[j]) +
                                           "     " + f74(p.ub[j]) + "   " + f74(p.rb[j]));
      }
      // The causing variable is not in the restricted model, so its row has two numbers; 15 blanks
      // stand for the gap of 3, the missing 7-wide number and the gap of 5.
      EXPECT_EQ(lines[next + 4],
                d.names[3] + " " + f74(p.ua[2]) + std::string(15, ' ') + f74(p.ub[2]));
    }
    // An empty line, the heading, 3 rows and the F line make 6, so the nine blocks take 54 lines.
    next += 6;
  }
  // Nothing follows the last split point's F line.
  EXPECT_EQ(next, lines.size());
}

}  // namespace
}  // namespace engine
