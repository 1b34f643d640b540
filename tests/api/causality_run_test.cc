// A design's whole test as a library call: results as values, events in the report's order.
#include "api/causality_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "api/example_design.h"
#include "engine/block_tester.h"
#include "engine/executor.h"
#include "numeric/incomplete_beta.h"
#include "numeric/kernels.h"
#include "numeric/least_squares.h"
#include "support/csv_rows.h"
#include "support/precisions.h"

namespace api {
namespace {

// y with one lag, one other regressor and one putative cause, n = 60: the
// cause leads y by a period, so the tests have something to find.
TestDesign small_design(double shift = 0.0) {
  const int n = 60;
  TestDesign d;
  std::vector<double> other(n), cause(n), lag(n);
  double previous = 0.3 + shift;
  for (int t = 0; t < n; ++t) {
    cause[t] = std::sin(0.7 * t + shift) + 0.1 * ((t * 37) % 11);
    other[t] = std::cos(0.3 * t) + 0.05 * ((t * 13) % 7);
    lag[t] = previous;
    previous = 0.4 * previous + 0.5 * (t > 0 ? cause[t - 1] : 0.0) + 0.2 * ((t * 29) % 5 - 2);
    d.y.push_back(previous);
  }
  for (const std::vector<double>* column : {&lag, &other, &cause}) {
    d.x.insert(d.x.end(), column->begin(), column->end());
  }
  d.names = {"y", "y_1", "other", "cause"};
  d.numlag = 1;
  d.numcause = 1;
  return d;
}

TestOptions small_options() {
  TestOptions o;
  o.numsim = 1000;
  o.iwild = 1;
  o.mindf = 2;
  o.iseed = 4242;
  o.lengthwindow = 40;
  return o;
}

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
// The bits of the single value that a result's double holds, which it must
// hold exactly.
std::uint32_t bits(double d) {
  const auto f = static_cast<float>(d);
  EXPECT_TRUE(std::isnan(d) || static_cast<double>(f) == d) << d << " is not a single value";
  return bits(f);
}

void expect_same_sample(const SampleResult& a, const SampleResult& b) {
  EXPECT_EQ(a.window, b.window);
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.last, b.last);
  ASSERT_EQ(a.test.stat.size(), b.test.stat.size());
  for (std::size_t e = 0; e < a.test.stat.size(); ++e) {
    ASSERT_EQ(bits(a.test.stat[e]), bits(b.test.stat[e])) << "window " << a.window << " entry " << e;
    ASSERT_EQ(bits(a.test.pval[e]), bits(b.test.pval[e])) << "window " << a.window << " entry " << e;
  }
}

void expect_same_results(const TestResults& a, const TestResults& b) {
  expect_same_sample(a.full_sample, b.full_sample);
  ASSERT_EQ(a.windows.size(), b.windows.size());
  for (std::size_t w = 0; w < a.windows.size(); ++w) expect_same_sample(a.windows[w], b.windows[w]);
}

// Every event in order, the text whole, and what each sample ended with.
class Recording : public Observer {
 public:
  void report_text(std::string_view text) override { report += text; }
  void progress(int window, int r, int total) override {
    events.push_back("progress " + std::to_string(window) + " " + std::to_string(r) + "/" +
                     std::to_string(total));
  }
  void sample_ended(const SampleResult& sample) override {
    events.push_back("ended " + std::to_string(sample.window));
    ended.push_back(sample);
    if (after_ended) after_ended(sample);
  }

  std::string report;
  std::vector<std::string> events;
  std::vector<SampleResult> ended;
  std::function<void(const SampleResult&)> after_ended;
};

TEST(CausalityRun, ResultsAreWhatTheObserverWasToldInTheReportsOrder) {
  Recording observer;
  const TestResults results = run_test(small_design(), small_options(), observer);
  ASSERT_EQ(results.windows.size(), 21u);
  EXPECT_EQ(results.full_sample.window, 0);
  EXPECT_EQ(results.full_sample.last, 60);
  EXPECT_EQ(results.windows.back().first, 21);
  EXPECT_EQ(results.windows.back().last, 60);
  ASSERT_EQ(observer.ended.size(), 22u);
  expect_same_sample(observer.ended[0], results.full_sample);
  for (std::size_t w = 0; w < 21; ++w) expect_same_sample(observer.ended[w + 1], results.windows[w]);
  // Each sample's progress line comes before its end.
  std::vector<std::string> expected;
  for (int window = 0; window <= 21; ++window) {
    expected.push_back("progress " + std::to_string(window) + " 1000/1000");
    expected.push_back("ended " + std::to_string(window));
  }
  EXPECT_EQ(observer.events, expected);
  EXPECT_TRUE(observer.report.starts_with("\r\n\r\n\r\nUsing data read in")) << observer.report.substr(0, 80);
  EXPECT_NE(observer.report.find("Using data for window number    21 observations  (   21,   60):"),
            std::string::npos);
  EXPECT_TRUE(observer.report.ends_with("Tests were done on   21 windows of length   40.\r\n"));
  // The names are the report's eight characters.
  EXPECT_NE(observer.report.find("cause   "), std::string::npos);
  // Without an observer the results are the same.
  expect_same_results(run_test(small_design(), small_options()), results);
}

// A resumed run: the windows after the first `done`, the stream walked past
// the full sample and those windows, are the whole run's.
TEST(CausalityRun, WindowsAfterTheFirstFewAreTheWholeRunsLastOnes) {
  const TestResults whole = run_test(small_design(), small_options());
  for (int done : {1, 7, 21}) {
    SCOPED_TRACE(testing::Message() << done << " windows done");
    CausalityRun run(small_design(), small_options());
    Observer none;
    const std::vector<SampleResult> rest = run.windows(40, none, done);
    ASSERT_EQ(rest.size(), static_cast<std::size_t>(21 - done));
    for (std::size_t w = 0; w < rest.size(); ++w) {
      expect_same_sample(rest[w], whole.windows[w + static_cast<std::size_t>(done)]);
    }
  }
}

// Cancelled from the observer once window 2 has ended, on one thread or
// several, the run throws Cancelled having ended nothing after it.
TEST(CausalityRun, CancelledThroughItsTokenEndsNoFurtherSample) {
  const TestResults whole = run_test(small_design(), small_options());
  for (int threads : {1, 3}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    TestOptions options = small_options();
    options.threads = threads;
    engine::CancelToken token;
    Recording observer;
    observer.after_ended = [&token](const SampleResult& s) {
      if (s.window == 2) token.cancel();
    };
    RunControl control;
    control.cancel = &token;
    EXPECT_THROW(run_test(small_design(), options, observer, control), Cancelled);
    ASSERT_EQ(observer.ended.size(), 3u);
    expect_same_sample(observer.ended[0], whole.full_sample);
    expect_same_sample(observer.ended[2], whole.windows[1]);
  }
}

// Two different designs at once, each with 4 threads borrowed from one
// executor, give each design's results of a run alone, bit for bit.
TEST(CausalityRun, TwoDesignsAtOnceOnOneExecutorGiveTheirResultsAlone) {
  TestOptions ordinary = small_options();
  ordinary.iwild = 0;
  ordinary.ilagdep = 1;
  ordinary.lengthwindow = 45;
  const TestDesign other = small_design(0.5);
  const TestResults first_alone = run_test(small_design(), small_options());
  const TestResults second_alone = run_test(other, ordinary);

  engine::Executor executor(6);
  RunControl control;
  control.executor = &executor;
  TestOptions four = small_options();
  four.threads = 4;
  ordinary.threads = 4;
  // Both runs hold their threads from here, so that they run at once.
  CausalityRun first(small_design(), four, control);
  CausalityRun second(other, ordinary, control);
  TestResults first_results, second_results;
  auto whole = [](CausalityRun& run, int length, TestResults& results) {
    Observer none;
    results.full_sample = run.full_sample(none);
    results.windows = run.windows(length, none);
  };
  std::thread one([&] { whole(first, 40, first_results); });
  std::thread two([&] { whole(second, 45, second_results); });
  one.join();
  two.join();
  expect_same_results(first_results, first_alone);
  expect_same_results(second_results, second_alone);
}

TEST(CausalityRun, RefusesWhatItCannotTest) {
  struct Case {
    const char* what;
    std::function<void(TestDesign&, TestOptions&)> spoil;
  };
  const Case cases[] = {
      {"no observation", [](TestDesign& d, TestOptions&) { d.y.clear(); }},
      {"x short of a column", [](TestDesign& d, TestOptions&) { d.x.resize(d.x.size() - 1); }},
      {"a name missing", [](TestDesign& d, TestOptions&) { d.names.pop_back(); }},
      {"no causing column", [](TestDesign& d, TestOptions&) { d.numcause = 0; }},
      {"causes overlap the lags", [](TestDesign& d, TestOptions&) { d.numcause = 3; }},
      {"negative numlag", [](TestDesign& d, TestOptions&) { d.numlag = -1; }},
      {"no generated sample", [](TestDesign&, TestOptions& o) { o.numsim = 0; }},
      {"iwild 2", [](TestDesign&, TestOptions& o) { o.iwild = 2; }},
      {"negative mindf", [](TestDesign&, TestOptions& o) { o.mindf = -1; }},
      {"seed 0", [](TestDesign&, TestOptions& o) { o.iseed = 0; }},
      {"ilagdep 2", [](TestDesign&, TestOptions& o) { o.ilagdep = 2; }},
      {"no split point", [](TestDesign&, TestOptions& o) { o.mindf = 28; }},
      {"windows without a split point", [](TestDesign&, TestOptions& o) { o.lengthwindow = 9; }},
      {"negative threads", [](TestDesign&, TestOptions& o) { o.threads = -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDesign d = small_design();
    TestOptions o = small_options();
    o.numsim = 10;
    c.spoil(d, o);
    EXPECT_THROW(run_test(d, o), TestError);
  }
  // A window length above n asks for the full sample alone.
  TestOptions full_only = small_options();
  full_only.lengthwindow = 61;
  EXPECT_TRUE(run_test(small_design(), full_only).windows.empty());
}

// ------------------------------------------------------------ double precision

// The named columns of one of the panels in tests/numeric/panels, without
// those in `dropped`: quoted names in the header, numbers below it.
std::map<std::string, std::vector<double>> read_panel(const std::string& name,
                                                      const std::set<std::string>& dropped) {
  const std::string path = std::string(QUORVANTELIS_SOURCE_DIR) + "/tests/numeric/panels/" + name + ".csv";
  std::ifstream in(path);
  std::string header;
  std::getline(in, header);
  std::vector<std::string> names;
  std::stringstream cells(header);
  for (std::string cell; std::getline(cells, cell, ',');) {
    names.push_back(cell.substr(1, cell.size() - 2));
  }
  std::map<std::string, std::vector<double>> series;
  for (const auto& row : support::csv_rows(path)) {
    for (std::size_t j = 0; j < names.size(); ++j) {
      if (dropped.count(names[j]) == 0) series[names[j]].push_back(std::stod(row[j]));
    }
  }
  return series;
}

// grangertest(y ~ x, order = p): y(t) on its lags 1 .. p, a constant and the
// lags 1 .. p of x, for t = p + 1 .. N.
TestDesign granger_design(const std::vector<double>& y, const std::vector<double>& x, int p) {
  const std::size_t big_n = y.size();
  const auto order = static_cast<std::size_t>(p);
  TestDesign d;
  d.y.assign(y.begin() + p, y.end());
  d.names = {"y"};
  auto add_column = [&](const std::vector<double>& series, std::size_t lag, std::string name) {
    for (std::size_t t = order; t < big_n; ++t) d.x.push_back(lag == 0 ? 1.0 : series[t - lag]);
    d.names.push_back(std::move(name));
  };
  for (std::size_t l = 1; l <= order; ++l) add_column(y, l, "y_" + std::to_string(l));
  add_column(y, 0, "const");
  for (std::size_t l = 1; l <= order; ++l) add_column(x, l, "x_" + std::to_string(l));
  d.numlag = p;
  d.numcause = p;
  return d;
}

// The in-sample F of a design and its F-distribution p-value, straight
// from double-precision fits of both models.
std::pair<double, double> double_usual_f(const TestDesign& d) {
  auto fit = std::make_unique<numeric::BasicOlsResult<double>>();
  auto work = std::make_unique<numeric::BasicOlsWorkspace<double>>();
  const int n = d.n();
  const int k = d.numreg();
  numeric::OLS(d.y.data(), d.x.data(), n, n, k, *fit, *work);
  const double ssr_u = fit->ssr;
  numeric::OLS(d.y.data(), d.x.data(), n, n, k - d.numcause, *fit, *work);
  const double ssr_r = fit->ssr;
  const double f = ((ssr_r - ssr_u) / d.numcause) / (ssr_u / (n - k));
  return {f, numeric::FPROB(f, d.numcause, n - k).value};
}

// In double precision the usual F test of every ordered pair of series of
// three panels is the double computation of its two fits, and R's
// grangertest() to a relative 1e-9 in F and 1e-10 in p (see
// tests/numeric/granger_f_reference.R).
TEST(CausalityRunDouble, UsualFTestIsRsGrangerTestOnThreePanels) {
  const std::map<std::string, std::set<std::string>> dropped = {
      {"eustock_returns", {"day"}},
      {"seatbelts", {"month", "law"}},
      {"us_macro_panel_dlog", {"quarter"}}};
  std::map<std::string, std::map<std::string, std::vector<double>>> panels;
  for (const auto& [name, columns] : dropped) panels[name] = read_panel(name, columns);
  const auto rows = support::csv_rows(std::string(QUORVANTELIS_SOURCE_DIR) +
                                      "/tests/numeric/granger_f_reference.csv");
  ASSERT_EQ(rows.size(), 232u);
  double worst_f = 0.0;
  double worst_p = 0.0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0] + " order " + row[1] + ": " + row[3] + " -> " + row[2]);
    const auto& panel = panels.at(row[0]);
    const int order = std::stoi(row[1]);
    const TestDesign d = granger_design(panel.at(row[2]), panel.at(row[3]), order);
    ASSERT_EQ(d.n() - d.numreg(), std::stoi(row[7]));
    TestOptions o;
    o.numsim = 1;
    // One split point or two: only the in-sample test is looked at.
    o.mindf = (d.n() - 2 * d.numreg()) / 2;
    o.precision = numeric::Precision::kDouble;
    const SampleResult full = run_test(d, o).full_sample;
    const auto [f, p] = double_usual_f(d);
    EXPECT_EQ(full.test.usualF, f);
    EXPECT_EQ(full.test.pval[engine::kUsualFTheoryEntry], p);
    const double r_f = std::stod(row[4]);
    const double r_p = std::stod(row[5]);
    EXPECT_LT(std::fabs(full.test.usualF - r_f), 1e-9 * r_f) << full.test.usualF;
    EXPECT_NEAR(full.test.pval[engine::kUsualFTheoryEntry], r_p, 1e-10);
    worst_f = std::max(worst_f, std::fabs(full.test.usualF - r_f) / r_f);
    worst_p = std::max(worst_p, std::fabs(full.test.pval[engine::kUsualFTheoryEntry] - r_p));
  }
  std::printf("largest difference from R: F %.3g relative, p %.3g\n", worst_f, worst_p);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_same_double_sample(const SampleResult& a, const SampleResult& b) {
  ASSERT_EQ(a.test.stat.size(), b.test.stat.size());
  EXPECT_TRUE(same_bits(a.test.usualF, b.test.usualF)) << "window " << a.window;
  for (std::size_t e = 0; e < a.test.stat.size(); ++e) {
    ASSERT_TRUE(same_bits(a.test.stat[e], b.test.stat[e])) << "window " << a.window << " entry " << e;
    ASSERT_TRUE(same_bits(a.test.pval[e], b.test.pval[e])) << "window " << a.window << " entry " << e;
  }
}

// y on a lag, another regressor and two lags of a cause, n = 1000: long
// enough that a generated sample's split points are shared among threads.
TestDesign long_design() {
  TestDesign d = small_design();
  const int n = 1000;
  std::vector<double> lag(n), other(n), cause(n), cause_2(n);
  d.y.clear();
  double previous = 0.1;
  for (int t = 0; t < n; ++t) {
    cause[t] = std::sin(0.37 * t) + 0.1 * ((t * 37) % 11);
    cause_2[t] = t > 0 ? cause[t - 1] : 0.0;
    other[t] = std::cos(0.3 * t) + 0.05 * ((t * 13) % 7);
    lag[t] = previous;
    previous = 0.4 * previous + 0.3 * cause_2[t] + 0.2 * ((t * 29) % 5 - 2);
    d.y.push_back(previous);
  }
  d.x.clear();
  for (const std::vector<double>* column : {&lag, &other, &cause, &cause_2}) {
    d.x.insert(d.x.end(), column->begin(), column->end());
  }
  d.names = {"y", "y_1", "other", "cause", "cause_1"};
  d.numcause = 2;
  return d;
}

// A run in double gives the same bits on one thread or several and with
// either build of the kernels.
TEST(CausalityRunDouble, ResultsDoNotDependOnThreadsOrKernels) {
  struct Design {
    const char* name;
    TestDesign design;
    TestOptions options;
  };
  TestOptions windows = small_options();
  windows.numsim = 300;
  TestOptions long_one = small_options();
  long_one.numsim = 12;
  long_one.mindf = 5;
  long_one.lengthwindow = 0;
  const Design designs[] = {{"windows", small_design(), windows},
                            {"shared split points", long_design(), long_one}};
  struct Build {
    int threads;
    numeric::KernelChoice kernels;
  };
  const Build builds[] = {{2, numeric::KernelChoice::kBest},
                          {3, numeric::KernelChoice::kBest},
                          {1, numeric::KernelChoice::kPortable},
                          {3, numeric::KernelChoice::kPortable},
                          {2, numeric::KernelChoice::kAvx2}};
  for (const Design& d : designs) {
    SCOPED_TRACE(d.name);
    TestOptions one = d.options;
    one.precision = numeric::Precision::kDouble;
    one.threads = 1;
    const TestResults reference = run_test(d.design, one);
    for (const Build& b : builds) {
      if (!numeric::runs_on(b.kernels, numeric::this_cpu())) continue;
      SCOPED_TRACE(testing::Message() << b.threads << " threads, kernels " << static_cast<int>(b.kernels));
      TestOptions o = one;
      o.threads = b.threads;
      o.kernels = b.kernels;
      const TestResults results = run_test(d.design, o);
      expect_same_double_sample(results.full_sample, reference.full_sample);
      ASSERT_EQ(results.windows.size(), reference.windows.size());
      for (std::size_t w = 0; w < results.windows.size(); ++w) {
        expect_same_double_sample(results.windows[w], reference.windows[w]);
      }
    }
  }
}

// On the shipped example, full sample and windows, the statistics in
// double differ from the single ones by what single rounding leaves. Each
// is a ratio of sums of squares less one, scaled: (d/q)(SSR/SSU - 1) for
// the F statistics, P (SSE_R/SSE_U - 1) for MSE-F, so its difference over
// (scale + |statistic|) is the ratio's relative difference. Single
// precision rounds every residual term at the size of y (about 13, the
// log counts), while the residuals are about 0.05: the sums then carry
// some thousand units of single rounding, 1e-4 of them.
// The example's settings, with `numsim` generated samples.
TestOptions example_options(int numsim) {
  TestOptions o;
  o.numsim = numsim;
  o.mindf = 10;
  o.iseed = 12345;
  o.ilagdep = 1;
  o.lengthwindow = 40;
  return o;
}

// Both precisions' results of one test, sample by sample.
struct BothPrecisions {
  TestResults single, precise;
  std::vector<std::pair<const SampleResult*, const SampleResult*>> samples;
};

void run_in_both_precisions(const TestDesign& design, TestOptions o, BothPrecisions& both) {
  both.single = run_test(design, o);
  o.precision = numeric::Precision::kDouble;
  both.precise = run_test(design, o);
  ASSERT_EQ(both.single.windows.size(), both.precise.windows.size());
  both.samples = {{&both.single.full_sample, &both.precise.full_sample}};
  for (std::size_t w = 0; w < both.single.windows.size(); ++w) {
    both.samples.emplace_back(&both.single.windows[w], &both.precise.windows[w]);
  }
}

TEST(CausalityRunDouble, StatisticsAgreeWithSinglePrecisionToItsRounding) {
  const TestDesign design = example_design();
  BothPrecisions both;
  ASSERT_NO_FATAL_FAILURE(run_in_both_precisions(design, example_options(20), both));
  double worst = 0.0;
  int beyond_single = 0;
  for (const auto& [a, b] : both.samples) {
    SCOPED_TRACE(testing::Message() << "window " << a->window);
    const int n = a->last - a->first + 1;
    const double f_scale = static_cast<double>(n - design.numreg()) / design.numcause;
    std::vector<std::pair<int, double>> entries = {{engine::kUsualFEntry, f_scale},
                                                   {engine::kMeanEntry, f_scale}};
    for (int length : engine::kHorizonsAscending) entries.emplace_back(engine::mse_f_entry(length), length);
    for (int j = 0; j < engine::kNumQuantiles; ++j) entries.emplace_back(engine::quantile_entry(j), f_scale);
    for (int tau = a->taumin; tau <= a->taumax; ++tau) entries.emplace_back(engine::split_entry(tau), f_scale);
    for (const auto& [e, scale] : entries) {
      const double s = a->test.stat[static_cast<std::size_t>(e)];
      const double d = b->test.stat[static_cast<std::size_t>(e)];
      ASSERT_EQ(std::isnan(s), std::isnan(d)) << "entry " << e;
      if (std::isnan(s)) continue;
      worst = std::max(worst, std::fabs(s - d) / (scale + std::fabs(d)));
      beyond_single += static_cast<double>(static_cast<float>(d)) != d ? 1 : 0;
    }
  }
  std::printf("largest relative difference of the ratios: %.3g\n", worst);
  EXPECT_LT(worst, 1e-4);
  EXPECT_GT(beyond_single, 0);
}

// The two precisions draw the same integers, so on the example's own
// settings their bootstrap p-values differ only where a generated statistic
// falls within rounding of the sample's.
TEST(CausalityRunDouble, BootstrapPValuesAgreeWithSinglePrecisionOnTheExample) {
  TestOptions o = example_options(500);
  o.threads = 0;
  BothPrecisions both;
  ASSERT_NO_FATAL_FAILURE(run_in_both_precisions(example_design(), o, both));
  double worst = 0.0;
  int compared = 0;
  for (const auto& [a, b] : both.samples) {
    std::vector<int> entries;
    for (int e = 1; e <= engine::kLastSummaryEntry; ++e) {
      if (engine::is_bootstrapped_summary(e)) entries.push_back(e);
    }
    for (int tau = a->taumin; tau <= a->taumax; ++tau) entries.push_back(engine::split_entry(tau));
    for (int e : entries) {
      const double s = a->test.pval[static_cast<std::size_t>(e)];
      const double d = b->test.pval[static_cast<std::size_t>(e)];
      ASSERT_EQ(std::isnan(s), std::isnan(d)) << "window " << a->window << " entry " << e;
      if (std::isnan(s)) continue;
      EXPECT_LE(std::fabs(s - d), 0.02) << "window " << a->window << " entry " << e;
      worst = std::max(worst, std::fabs(s - d));
      ++compared;
    }
  }
  std::printf("%d bootstrap p-values, largest difference %.4g\n", compared, worst);
  EXPECT_GT(compared, 0);
}

// Testers elsewhere, here in the same process: a block tester of the run's
// precision on threads of its own, drawing each block from the generator
// state it came with, as another process's would.
template <class Real>
class InProcessTesters final : public engine::RemoteTestersOf<Real> {
 public:
  using Block = typename engine::RemoteTestersOf<Real>::Block;
  using Counts = engine::RemoteCounts;
  explicit InProcessTesters(engine::DesignSize largest) : tester_(2, largest, 5) {}

  int room() override { return tester_.has_room() ? 1 : 0; }
  void send(const Block& b) override {
    const engine::BlockSampleOf<Real> sample{b.serial, b.test->design, b.test->settings, b.fit, b.row};
    tester_.submit(sample, b.count, *b.generators, b.serial);
    samples_sent += b.count;
  }
  void receive(const std::function<void(const Counts&)>& take) override {
    tester_.take_finished([&](long serial, const engine::BlockSampleOf<Real>&, int count,
                              const engine::ExceedanceCounts& c) { take({serial, count, c.values()}); });
  }
  void wait() override { tester_.help(); }

  long samples_sent = 0;

 private:
  engine::BlockTesterOf<Real> tester_;
};

template <class Real>
class CausalityRunRemote : public testing::Test {};
TYPED_TEST_SUITE(CausalityRunRemote, test_support::Precisions, test_support::PrecisionName);

// Remote testers of the run's precision share its generated samples and
// change no bit; those of the other precision are not the run's, and it
// tests every generated sample itself.
TYPED_TEST(CausalityRunRemote, ShareGeneratedSamplesWithoutChangingABit) {
  using Other = std::conditional_t<std::is_same_v<TypeParam, float>, double, float>;
  TestOptions o = small_options();
  o.threads = 2;
  o.precision = std::is_same_v<TypeParam, float> ? numeric::Precision::kSingle
                                                  : numeric::Precision::kDouble;
  const TestResults alone = run_test(small_design(), o);
  const engine::DesignSize largest{60, 3, 60};
  InProcessTesters<TypeParam> same(largest);
  InProcessTesters<Other> other(largest);
  for (engine::RunRemoteTesters remote : {engine::RunRemoteTesters(&same), engine::RunRemoteTesters(&other)}) {
    RunControl control;
    control.remote = remote;
    const TestResults shared = run_test(small_design(), o, control);
    expect_same_double_sample(shared.full_sample, alone.full_sample);
    ASSERT_EQ(shared.windows.size(), alone.windows.size());
    for (std::size_t w = 0; w < alone.windows.size(); ++w) {
      expect_same_double_sample(shared.windows[w], alone.windows[w]);
    }
  }
  EXPECT_GT(same.samples_sent, 0);
  EXPECT_EQ(other.samples_sent, 0);
}

}  // namespace
}  // namespace api
