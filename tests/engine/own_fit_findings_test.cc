// The findings of a sample's own fits: exact fits, aliased columns, split points not formed, and the F-theory p-value of a negative F.
#include "engine/own_fit_findings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_test_support.h"
#include "engine/split_stats.h"
#include "engine/one_sample.h"
#include "engine/sample_runner.h"
#include "numeric/incomplete_beta.h"

namespace engine {
namespace {

using test_support::bits;
using test_support::Design;
using test_support::report_lines;
using test_support::Splits;

double driver(int t) { return static_cast<double>((t * 7 + 20) % 13 - 6) / 3.0; }
double noise(int t) { return static_cast<double>((t * 11) % 17 - 8) / 7.0; }

// y(t) = y(t-1) - y(t-2) exactly, on its two lags, optionally a constant,
// and two causing columns unrelated to it: both models fit exactly, and
// the rounding noise left makes the in-sample F negative.
std::unique_ptr<Design> exact_fit_design(bool constant) {
  const int k = constant ? 5 : 4;
  auto d = std::make_unique<Design>(30, k, 2, 2);
  double before = 0.5;
  double previous = 1.5;
  for (int t = 1; t <= 30; ++t) {
    d->x(t, 1) = previous;
    d->x(t, 2) = before;
    if (constant) d->x(t, 3) = 1.0;
    d->x(t, k - 1) = driver(t);
    d->x(t, k) = noise(t + 3);
    d->y(t) = previous - before;
    before = previous;
    previous = d->y(t);
  }
  return d;
}

// A lag of y, a constant, a dummy for periods 11 .. 20 and one causing
// variable, over 40 periods: the dummy is 0 in parts 1 .. tau for tau <= 10
// and in parts tau + 1 .. 40 for tau >= 20, whose fits it aliases. With
// `zero` it is 0 throughout, and aliased in the whole sample.
std::unique_ptr<Design> dummy_design(bool zero) {
  auto d = std::make_unique<Design>(40, 4, 1, 1);
  double previous = 0.5;
  for (int t = 1; t <= 40; ++t) {
    const double dummy = !zero && t > 10 && t <= 20 ? 1.0 : 0.0;
    d->x(t, 1) = previous;
    d->x(t, 2) = 1.0;
    d->x(t, 3) = dummy;
    d->x(t, 4) = driver(t - 1);
    d->y(t) = 0.4 * previous + 1.0 + 0.5 * dummy + 0.3 * driver(t - 1) + noise(t);
    previous = d->y(t);
  }
  return d;
}

// The dummy design with a dummy that varies in every part: ordinary data.
std::unique_ptr<Design> ordinary_design() {
  auto d = dummy_design(false);
  for (int t = 1; t <= d->n; ++t) d->x(t, 3) = t % 3 == 0 ? 1.0 : 0.0;
  return d;
}

// The sample's own row in Real by SPLITSTATS, with its printout.
template <numeric::RealType Real>
struct OwnRowOf {
  std::unique_ptr<SplitStatsWorkspaceOf<Real>> work;
  std::unique_ptr<RestrictedFitOf<Real>> saved = std::make_unique<RestrictedFitOf<Real>>();
  StatisticsRowOf<Real> row = make_row<Real>();
  SampleOutput output;
  SplitTestResult result;

  OwnRowOf(const RegressionDesign& d, const TestSettingsOf<Real>& s)
      : work(std::make_unique<SplitStatsWorkspaceOf<Real>>(DesignSize{d.n, d.numreg, s.nsplit()})) {
    SPLITSTATS(d, s, 0, &output, saved.get(), *work, row.data(), &result);
  }
};
using OwnRow = OwnRowOf<float>;

void expect_same_findings(const OwnFitFindings& a, const OwnFitFindings& b) {
  EXPECT_EQ(a.exact_fit, b.exact_fit);
  EXPECT_EQ(a.aliased_columns, b.aliased_columns);
  EXPECT_EQ(a.no_causing_column, b.no_causing_column);
  EXPECT_EQ(a.unformed_taus, b.unformed_taus);
  EXPECT_EQ(a.first_unformed_part, b.first_unformed_part);
  EXPECT_EQ(a.unformed_horizons, b.unformed_horizons);
}

TEST(OwnFitFindingsTest, ExactFitHasANegativeFWithProbabilityOne) {
  for (bool constant : {false, true}) {
    SCOPED_TRACE(constant ? "with a constant" : "without a constant");
    auto d = exact_fit_design(constant);
    Splits s(9, 21);
    OwnRow own(d->view(), s.settings);
    EXPECT_TRUE(own.result.findings.exact_fit);
    EXPECT_TRUE(own.result.findings.unformed_taus.empty());
    ASSERT_LT(own.result.usualF, 0.0f);
    EXPECT_EQ(own.result.pval[kUsualFTheoryEntry], 1.0f);
    const std::vector<std::string> lines = report_lines(own.output.text());
    const auto p_line = std::find(lines.begin(), lines.end(), "             P =       1.0000");
    ASSERT_NE(p_line, lines.end());
    EXPECT_TRUE(p_line[-1].starts_with("             F =     ")) << p_line[-1];
  }
}

// The p-value of the usual F by theory for F below, at and above 0: FPROB's
// value (with a pause where its fraction did not converge), except for a
// negative F, whose probability is 1 without evaluating anything.
TEST(OwnFitFindingsTest, NegativeUsualFAloneHasProbabilityOne) {
  auto d = ordinary_design();
  const RegressionDesign view = d->view();
  const int df = view.n - view.numreg;
  for (float f : {-12.5f, -1.0e-30f, -0.0f, 0.0f, 2.5f, 1.0e6f}) {
    SCOPED_TRACE(testing::Message() << "F = " << f);
    StatisticsRow row = make_row();
    row[kUsualFEntry] = f;
    SampleOutput output;
    SplitTestResult result;
    finish_own_row(view, &output, row.data(), result);
    EXPECT_EQ(bits(result.usualF), bits(f));
    EXPECT_EQ(bits(row[kUsualFTheoryEntry]), bits(f));
    if (f < 0.0f) {
      EXPECT_EQ(result.pval[kUsualFTheoryEntry], 1.0f);
      EXPECT_EQ(output.pauses(), 0u);
    } else {
      const numeric::BetaResult p = numeric::FPROB(f, view.numcause, df);
      EXPECT_EQ(bits(result.pval[kUsualFTheoryEntry]), bits(p.value));
      EXPECT_EQ(output.pauses(), p.converged ? 0u : 1u);
    }
  }
}

// Which split points are not formed: the dummy of dummy_design vanishes in
// the first part up to tau = 10 and in the second from tau = 20 on; a dummy
// that vanishes everywhere is dropped from the sample's design instead, and
// every split point is formed.
TEST(OwnFitFindingsTest, UnformedSplitPointsAreListedFromTheFirst) {
  struct Case {
    const char* name;
    bool zero;
    int taumin, taumax;
  };
  const Case cases[] = {
      {"both ends", false, 5, 30},
      {"second parts only", false, 14, 30},
      {"none", false, 12, 18},
      {"a column of zeros", true, 8, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = dummy_design(c.zero);
    Splits s(c.taumin, c.taumax);
    std::vector<std::int32_t> unformed;
    int part = 0;
    for (int tau = c.taumin; tau <= c.taumax && !c.zero; ++tau) {
      const bool in_first = tau <= 10;
      const bool in_second = tau >= 20;
      if (!in_first && !in_second) continue;
      if (unformed.empty()) part = in_first ? 1 : 2;
      unformed.push_back(tau);
    }
    OwnRow own(d->view(), s.settings);
    const OwnFitFindings& found = own.result.findings;
    EXPECT_EQ(found.unformed_taus, unformed);
    EXPECT_EQ(found.first_unformed_part, part);
    EXPECT_EQ(found.aliased_columns, c.zero ? std::uint64_t{1} << 2 : 0u);
    EXPECT_FALSE(found.exact_fit);
    for (int tau = c.taumin; tau <= c.taumax; ++tau) {
      const bool formed = std::find(unformed.begin(), unformed.end(), tau) == unformed.end();
      EXPECT_EQ(std::isnan(own.row[split_entry(tau)]), !formed) << "tau " << tau;
    }
  }
}

// The findings come from the data, not from the precision: the fits in
// double find what those in single find.
TEST(OwnFitFindingsTest, DoublePrecisionFindsTheSame) {
  struct Case {
    const char* name;
    std::unique_ptr<Design> design;
    int taumin, taumax;
  };
  Case cases[] = {
      {"exact fit", exact_fit_design(false), 9, 21},
      {"exact fit with a constant", exact_fit_design(true), 9, 21},
      {"a dummy of some parts", dummy_design(false), 5, 30},
      {"a column of zeros", dummy_design(true), 8, 30},
      {"ordinary data", ordinary_design(), 5, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Splits single_splits(c.taumin, c.taumax);
    const test_support::SplitsOf<double> double_splits(c.taumin, c.taumax);
    const OwnRow single(c.design->view(), single_splits.settings);
    const OwnRowOf<double> precise(c.design->view(), double_splits.settings);
    expect_same_findings(precise.result.findings, single.result.findings);
  }
}

TEST(OwnFitFindingsTest, OrdinaryDataGiveNoFinding) {
  auto d = ordinary_design();
  Splits s(5, 35);
  OwnRow own(d->view(), s.settings);
  expect_same_findings(own.result.findings, OwnFitFindings{});
}

// Keeps every sample's result.
class KeepAll final : public WrittenEvents {
 public:
  using WrittenEvents::WrittenEvents;
  void end(int, const SplitTestResult& result) override { results.push_back(result); }
  std::vector<SplitTestResult> results;
};

// A whole test, its generated samples included, reports the findings of the
// sample's own fits alone, on one thread or several.
TEST(OwnFitFindingsTest, GeneratedSamplesLeaveTheFindingsAlone) {
  ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);  // a pause reads a line
  auto dummy = dummy_design(false);
  auto exact = exact_fit_design(true);
  Splits dummy_splits(5, 30, 40, 0, 1);
  Splits exact_splits(9, 21, 30, 1, 0);
  Splits window_splits(14, 25, 30, 0, 0);
  const std::vector<SampleTest> tests{{dummy->view(), dummy_splits.settings},
                                      {exact->view(), exact_splits.settings},
                                      {dummy->window(3, 34), window_splits.settings}};
  test_support::CapturedReport report;
  std::string console_text;
  report::RecordWriter console = report::RecordWriter::memory(console_text);
  numeric::GeneratorState generators;
  numeric::seed_generators(generators, 77);
  SampleRunner runner(3, DesignSize{40, 5, 26});
  KeepAll sink(report.writer(), console);
  runner.run(tests, generators, sink);
  ASSERT_EQ(sink.results.size(), tests.size());
  for (std::size_t i = 0; i < tests.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "sample " << i);
    const OwnRow own(tests[i].design, tests[i].settings);
    expect_same_findings(sink.results[i].findings, own.result.findings);
    SplitTestResult alone;
    SPLITTEST(tests[i].design, tests[i].settings, generators, report.writer(), console, alone);
    expect_same_findings(alone.findings, own.result.findings);
  }
  EXPECT_FALSE(sink.results[0].findings.unformed_taus.empty());
  EXPECT_TRUE(sink.results[1].findings.exact_fit);
}

}  // namespace
}  // namespace engine
