// A design's whole test as a library call: results as values, events in the report's order.
#include "api/causality_run.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/executor.h"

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

}  // namespace
}  // namespace api
