// The runner: for any number of threads the bytes, statistics and draws of testing one sample at a time.
#include "engine/sample_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/block_tester.h"
#include "engine/bootstrap.h"
#include "engine/engine_test_support.h"
#include "engine/one_sample.h"
#include "numeric/incomplete_beta.h"
#include "numeric/kernels.h"

namespace engine {
namespace {

using numeric::GeneratorState;
using test_support::bits;
using test_support::Design;
using test_support::expect_same_state;
using test_support::Splits;

// y(t) = 0.5 y(t-1) + 1 + 0.4 z(t-1) + e(t) over n periods; columns: the
// lag, a constant and z(t-1) as the causing variable.
std::unique_ptr<Design> lagged_design(int n = 30) {
  auto d = std::make_unique<Design>(n, 3, 1, 1);
  auto z = [](int t) { return static_cast<double>((t * 5 + 3) % 11 - 5) / 4.0; };
  double previous = 0.2;
  for (int t = 1; t <= n; ++t) {
    d->x(t, 1) = previous;
    d->x(t, 2) = 1.0;
    d->x(t, 3) = z(t - 1);
    d->y(t) = 0.5 * previous + 1.0 + 0.4 * z(t - 1) + static_cast<double>((t * 13) % 19 - 9) / 8.0;
    previous = d->y(t);
  }
  return d;
}

// y = 3 on a constant and a causing variable whose values cancel in pairs:
// both models fit exactly, the in-sample F is 0/0 and the fraction of its
// probability does not converge, while every t ratio's does.
std::unique_ptr<Design> exact_fit_design() {
  auto d = std::make_unique<Design>(20, 2, 0, 1);
  for (int t = 1; t <= 20; ++t) {
    const double v = 0.5 * static_cast<double>((t + 1) / 2 % 4 + 1);
    d->x(t, 1) = 1.0;
    d->x(t, 2) = t % 2 == 1 ? v : -v;
    d->y(t) = 3.0;
  }
  return d;
}

// The full sample and three windows of 22 periods of the lagged design,
// with the exact fit between them: both bootstrap schemes and both starts,
// and two samples of 1000 or more generated samples for progress lines.
struct Samples {
  std::unique_ptr<Design> lagged = lagged_design();
  std::unique_ptr<Design> exact = exact_fit_design();
  Splits full{6, 24, 50, 0, 1};
  Splits first_window{6, 16, 1001, 1, 0};
  Splits exact_splits{5, 15, 40, 0, 0};
  Splits second_window{6, 16, 30, 0, 0};
  Splits third_window{6, 16, 1000, 1, 1};
  std::vector<SampleTest> tests;
  DesignSize largest{30, 3, 19};

  Samples()
      : tests{{lagged->view(), full.settings},
              {lagged->window(1, 22), first_window.settings},
              {exact->view(), exact_splits.settings},
              {lagged->window(5, 22), second_window.settings},
              {lagged->window(9, 22), third_window.settings}} {}
};

// A sample long enough that its generated samples, and its own row, share
// their split points with idle threads (n * nsplit * (k + kr) above four
// million), with fewer generated samples than threads, and a window of it.
struct LongSamples {
  std::unique_ptr<Design> lagged = lagged_design(1000);
  Splits full{3, 997, 5, 1, 0};
  Splits window{3, 947, 3, 0, 1};
  std::vector<SampleTest> tests;
  DesignSize largest{1000, 3, 995};

  LongSamples()
      : tests{{lagged->view(), full.settings}, {lagged->window(1, 950), window.settings}} {}
};

constexpr std::int32_t kSeed = 31337;
const report::Layout kBegins(R"(/, "sample ", I2, " begins")");
const report::Layout kEnds(R"("sample ", I2, " ends")");
const report::Layout kFinished(R"(" finished sample ", I2)");

// As the driver's sinks do: a heading in the report when a sample begins, a
// line in the report and one on the console when it ends. The calls and the
// results are kept.
class RecordingSink final : public WrittenEvents {
 public:
  using WrittenEvents::WrittenEvents;

  void begin(int index) override {
    calls.push_back("begin " + std::to_string(index + offset));
    report_.write(kBegins, {index + offset});
  }
  void end(int index, const SplitTestResult& result) override {
    calls.push_back("end " + std::to_string(index + offset));
    results.push_back(result);
    report_.write(kEnds, {index + offset});
    console_.write(kFinished, {index + offset});
  }

  int offset = 0;  // the index of the run's first sample among all
  std::vector<std::string> calls;
  std::vector<SplitTestResult> results;
};

// What a run leaves: the report and the console written to one stream (so
// that their order shows), the sink's calls and results, and the stream.
struct Outcome {
  std::string text;
  std::vector<std::string> calls;
  std::vector<SplitTestResult> results;
  std::unique_ptr<GeneratorState> generators = std::make_unique<GeneratorState>();
};

class SampleRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    // A pause waits for a line on standard input; at its end the run goes on.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    // As the program does, the kernels are chosen before any worker starts.
    numeric::choose_kernels(numeric::KernelChoice::kBest);
  }
};

// Testers elsewhere, here in the same process: the blocks go to a block
// tester of their own threads, which draws them from the generator state
// they come with, as another process's would.
class InProcessTesters final : public RemoteTesters {
 public:
  InProcessTesters(int threads, DesignSize largest) : tester_(threads, largest, 2 * threads + 1) {}

  int room() override { return tester_.has_room() ? 1 : 0; }
  void send(const Block& b) override {
    const BlockSample sample{b.serial, b.test->design, b.test->settings, b.fit, b.row};
    tester_.submit(sample, b.count, *b.generators, b.serial);
    samples_sent += b.count;
  }
  void receive(const std::function<void(const Counts&)>& take) override {
    tester_.take_finished([&](long serial, const BlockSample&, int count, const ExceedanceCounts& c) {
      take({serial, count, c.values()});
    });
  }
  void wait() override { tester_.help(); }

  long samples_sent = 0;

 private:
  BlockTester tester_;
};

// The samples on `threads` threads: one call of run, or with `split_at` two
// calls on the same runner, the first for samples 0 .. split_at - 1, as the
// driver tests the full sample and then the windows; with `remote`, shared
// with those testers.
template <class SampleSet>
Outcome run_samples(const SampleSet& samples, int threads, std::size_t split_at = 0,
                    RemoteTesters* remote = nullptr,
                    const numeric::KernelTable* kernels = nullptr) {
  Outcome o;
  numeric::seed_generators(*o.generators, kSeed);
  report::RecordWriter out = report::RecordWriter::console();
  RecordingSink sink(out, out);
  SampleRunner runner(threads, samples.largest);
  runner.set_remote_testers(remote);
  if (kernels != nullptr) runner.use_kernels(*kernels);
  const std::span<const SampleTest> all(samples.tests);
  testing::internal::CaptureStdout();
  if (split_at == 0) {
    runner.run(all, *o.generators, sink);
  } else {
    runner.run(all.first(split_at), *o.generators, sink);
    sink.offset = static_cast<int>(split_at);
    runner.run(all.subspan(split_at), *o.generators, sink);
  }
  std::fflush(stdout);
  o.text = testing::internal::GetCapturedStdout();
  o.calls = sink.calls;
  o.results = sink.results;
  return o;
}

// The samples tested one after another by SPLITTEST, the sink's lines
// written around each.
template <class SampleSet>
Outcome one_at_a_time(const SampleSet& samples) {
  Outcome o;
  numeric::seed_generators(*o.generators, kSeed);
  report::RecordWriter out = report::RecordWriter::console();
  RecordingSink sink(out, out);
  testing::internal::CaptureStdout();
  for (std::size_t s = 0; s < samples.tests.size(); ++s) {
    const SampleTest& test = samples.tests[s];
    SplitTestResult result;
    sink.begin(static_cast<int>(s));
    SPLITTEST(test.design, test.settings, *o.generators, out, out, result);
    sink.end(static_cast<int>(s), result);
  }
  std::fflush(stdout);
  o.text = testing::internal::GetCapturedStdout();
  o.calls = sink.calls;
  o.results = sink.results;
  return o;
}

// The entries a test of the sample fills: usualF, entries 1 .. 29 and the
// sample's split points.
void expect_same_result(const SplitTestResult& a, const SplitTestResult& b, const TestSettings& s) {
  EXPECT_EQ(bits(a.usualF), bits(b.usualF));
  std::vector<int> entries;
  for (int i = 1; i <= kLastSummaryEntry; ++i) entries.push_back(i);
  for (int tau = s.taumin; tau <= s.taumax; ++tau) entries.push_back(split_entry(tau));
  for (int i : entries) {
    EXPECT_EQ(bits(a.stat[static_cast<std::size_t>(i)]), bits(b.stat[static_cast<std::size_t>(i)]))
        << "stat " << i;
    EXPECT_EQ(bits(a.pval[static_cast<std::size_t>(i)]), bits(b.pval[static_cast<std::size_t>(i)]))
        << "pval " << i;
  }
}

// The same bytes, results and final generator state as the reference run.
template <class SampleSet>
void expect_same_run(const Outcome& o, const Outcome& reference, const SampleSet& samples) {
  EXPECT_EQ(o.text, reference.text);
  ASSERT_EQ(o.results.size(), samples.tests.size());
  for (std::size_t s = 0; s < samples.tests.size(); ++s) {
    SCOPED_TRACE(testing::Message() << "sample " << s);
    expect_same_result(o.results[s], reference.results[s], samples.tests[s].settings);
  }
  expect_same_state(*o.generators, *reference.generators);
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const std::string kPauseLine = std::string(numeric::kNoConvergence) + "\n";

TEST_F(SampleRunnerTest, AnyNumberOfThreadsGivesTheRunOfOneSampleAtATime) {
  const Samples samples;
  const Outcome reference = one_at_a_time(samples);
  // What the reference holds: a progress line for each sample of 1000 or
  // more generated samples and the exact fit's pause.
  EXPECT_EQ(count(reference.text, " working on simulation  1000 out of  1001\n"), 1u);
  EXPECT_EQ(count(reference.text, " working on simulation  1000 out of  1000\n"), 1u);
  EXPECT_EQ(count(reference.text, " working on simulation"), 2u);
  EXPECT_EQ(count(reference.text, kPauseLine), 1u);

  // The stream walked draw by draw: every generated sample of the first
  // sample, then of the next, ...
  GeneratorState walked;
  numeric::seed_generators(walked, kSeed);
  SampleDraws draws(samples.largest.n);
  for (const SampleTest& test : samples.tests) {
    const DrawPlan plan(test.design, test.settings);
    for (int r = 1; r <= test.settings.numsim; ++r) draw_sample(plan, walked, draws);
  }
  expect_same_state(*reference.generators, walked);

  std::vector<std::string> in_order;
  for (std::size_t s = 0; s < samples.tests.size(); ++s) {
    in_order.push_back("begin " + std::to_string(s));
    in_order.push_back("end " + std::to_string(s));
  }
  struct Variant {
    int threads;
    std::size_t split_at;
  };
  for (const Variant v : {Variant{1, 0}, Variant{2, 0}, Variant{3, 0}, Variant{8, 0}, Variant{3, 1}}) {
    SCOPED_TRACE(testing::Message() << v.threads << " threads"
                                    << (v.split_at > 0 ? ", two runs on one runner" : ""));
    const Outcome o = run_samples(samples, v.threads, v.split_at);
    EXPECT_EQ(o.calls, in_order);
    expect_same_run(o, reference, samples);
  }
}

std::atomic<long> counted_rows{0};

// The portable build's row kernel, counting its calls.
void counted_add_row(numeric::CrossProducts& cp, const double* row, double yt, int k) {
  counted_rows.fetch_add(1, std::memory_order_relaxed);
  numeric::kPortableKernels.add_row(cp, row, yt, k);
}

// A runner given a build of the kernels computes with it on every thread,
// whatever the process chose: a table of its own that counts its rows.
TEST_F(SampleRunnerTest, ComputesWithTheKernelsItWasGiven) {
  const Samples samples;
  const Outcome reference = run_samples(samples, 2);
  numeric::KernelTable counting = numeric::kPortableKernels;
  counting.add_row = counted_add_row;
  for (int threads : {1, 3}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    counted_rows = 0;
    const Outcome o = run_samples(samples, threads, 0, nullptr, &counting);
    expect_same_run(o, reference, samples);
    EXPECT_GT(counted_rows.load(), 1000);
  }
  EXPECT_NE(&numeric::kernels(), &counting);
}

TEST_F(SampleRunnerTest, BlocksTestedElsewhereGiveTheSameRun) {
  const Samples samples;
  const Outcome reference = one_at_a_time(samples);
  struct Variant {
    int threads, remote_threads;
    std::size_t split_at;
  };
  for (const Variant v : {Variant{1, 1, 0}, Variant{1, 3, 1}, Variant{3, 2, 0}}) {
    SCOPED_TRACE(testing::Message() << v.threads << " threads here, " << v.remote_threads
                                    << " elsewhere" << (v.split_at > 0 ? ", two runs" : ""));
    InProcessTesters remote(v.remote_threads, samples.largest);
    const Outcome o = run_samples(samples, v.threads, v.split_at, &remote);
    EXPECT_GT(remote.samples_sent, 0);
    expect_same_run(o, reference, samples);
  }
}

TEST_F(SampleRunnerTest, LongSamplesSharedBySplitPointsGiveTheSameBits) {
  const LongSamples samples;
  const Outcome reference = one_at_a_time(samples);
  for (int threads : {2, 8}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    const Outcome o = run_samples(samples, threads);
    expect_same_run(o, reference, samples);
  }
}

TEST_F(SampleRunnerTest, PauseIsReplayedAtItsPlaceInTheSamplesPrintout) {
  const Samples samples;
  const Outcome o = run_samples(samples, 3);
  const std::size_t pause = o.text.find(kPauseLine);
  ASSERT_NE(pause, std::string::npos);
  EXPECT_EQ(o.text.find(kPauseLine, pause + 1), std::string::npos);
  // Within the exact fit's part of the run: after the window before it has
  // ended and the exact fit has begun, and before it ends.
  EXPECT_LT(o.text.find(" finished sample  1\n"), pause);
  EXPECT_LT(o.text.find("sample  2 begins\n"), pause);
  EXPECT_GT(o.text.find("sample  2 ends\n"), pause);
  // Between the restricted model and the in-sample test whose probability
  // did not converge.
  const std::string before = o.text.substr(0, pause);
  const std::size_t last_line = before.rfind("\r\n", before.size() - 3);
  ASSERT_NE(last_line, std::string::npos);
  EXPECT_TRUE(before.substr(last_line + 2).starts_with("adj. R-squared = ")) << before.substr(last_line);
  EXPECT_TRUE(o.text.substr(pause + kPauseLine.size())
                  .starts_with("\r\nUsual insample test for null of no Granger causality:\r\n"));
  // The exact fit's in-sample F is 0/0 and so are its p-values.
  ASSERT_EQ(o.results.size(), 5u);
  EXPECT_TRUE(std::isnan(o.results[2].usualF));
  EXPECT_TRUE(std::isnan(o.results[2].pval[kUsualFTheoryEntry]));
  EXPECT_TRUE(std::isnan(o.results[2].pval[kUsualFEntry]));
}

// Records as `inner` does and cancels `token` once sample `last` has ended.
class CancellingSink final : public RunEvents {
 public:
  CancellingSink(RecordingSink& inner, CancelToken& token, int last)
      : inner_(inner), token_(token), last_(last) {}
  void report_text(std::string_view text) override { inner_.report_text(text); }
  void pause(std::string_view message) override { inner_.pause(message); }
  void progress(int r, int total) override { inner_.progress(r, total); }
  void begin(int index) override { inner_.begin(index); }
  void end(int index, const SplitTestResult& result) override {
    inner_.end(index, result);
    if (index == last_) token_.cancel();
  }

 private:
  RecordingSink& inner_;
  CancelToken& token_;
  int last_;
};

// Cancelled through its token when sample 1 ends, from the sink on the
// calling thread, the run throws RunCancelled without ending another
// sample; what it ended is what the whole run ends.
TEST_F(SampleRunnerTest, CancelledThroughItsTokenEndsNoFurtherSample) {
  const Samples samples;
  const Outcome whole = run_samples(samples, 2);
  for (int threads : {1, 2, 4}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    GeneratorState generators;
    numeric::seed_generators(generators, kSeed);
    std::string text;
    report::RecordWriter out = report::RecordWriter::memory(text);
    CancelToken token;
    RecordingSink recording(out, out);
    CancellingSink sink(recording, token, 1);
    SampleRunner runner(threads, samples.largest);
    runner.set_cancel_token(&token);
    EXPECT_THROW(runner.run(samples.tests, generators, sink), RunCancelled);
    ASSERT_EQ(recording.results.size(), 2u);
    EXPECT_EQ(recording.calls.back(), "end 1");
    for (std::size_t s = 0; s < 2; ++s) {
      expect_same_result(recording.results[s], whole.results[s], samples.tests[s].settings);
    }
  }
}

}  // namespace
}  // namespace engine
