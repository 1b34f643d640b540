// One complete test of Granger causality: the full sample, then every rolling window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/design.h"
#include "api/errors.h"
#include "api/observer.h"
#include "api/sample_result.h"
#include "engine/cancel_token.h"
#include "engine/executor.h"
#include "engine/remote_testers.h"
#include "engine/sample_runner.h"
#include "numeric/real_type.h"
#include "report/record_writer.h"

namespace api {

// Thrown when the run's cancel token was cancelled: the samples ended
// before it were told to the observer.
using Cancelled = engine::RunCancelled;

// What a caller may lend a test besides its design and options. Each must
// outlive the test.
struct RunControl {
  // Once cancelled, the test stops within about one block of generated
  // samples and throws Cancelled.
  const engine::CancelToken* cancel = nullptr;
  // Testers in other processes that share the generated samples, of the
  // run's precision; a run of the other precision tests them all itself.
  engine::RunRemoteTesters remote;
  // Threads shared by the runs of a process: the run borrows up to
  // options.threads - 1 of those idle when it starts, instead of starting
  // threads of its own, and gives them back when it is destroyed. Fewer
  // threads change no result.
  engine::Executor* executor = nullptr;
};

// The samples of one design tested in the order of the report, on one
// random stream seeded by options.iseed: the full sample's generated samples
// first, then each window's. Every statistic is computed in the precision of
// options.precision. No file and no global state: tests may run one after
// another or at once, each on its own threads.
class CausalityRun {
 public:
  // Throws TestError for a design or options that cannot be tested.
  CausalityRun(TestDesign design, const TestOptions& options, const RunControl& control = {});
  ~CausalityRun();
  CausalityRun(const CausalityRun&) = delete;
  CausalityRun& operator=(const CausalityRun&) = delete;

  int taumin() const { return full_.taumin; }
  int taumax() const { return full_.taumax; }

  // The full sample's test, its printout and summary told to `observer`.
  SampleResult full_sample(Observer& observer);

  // The windows of `length` observations after the first `done`, the
  // stream walked past the full sample's generated samples (unless they
  // were drawn here) and those of the windows skipped. Throws TestError
  // when the windows leave no split point or length is not 1 .. n.
  std::vector<SampleResult> windows(int length, Observer& observer, int done = 0);

 private:
  class Events;
  // The samples' tests in the run's precision: its runner, its random
  // stream and the weights of its split points.
  class Tester;
  template <numeric::RealType Real>
  class TesterOf;
  struct Settings {
    int taumin = 0;
    int taumax = 0;
  };

  engine::RegressionDesign sample(int first, int n) const;
  engine::TestScheme scheme(const Settings& split) const;
  Settings split_points(int length) const;
  void tell(Observer& observer);

  TestDesign design_;
  TestOptions options_;
  Settings full_;
  Settings window_;
  std::unique_ptr<Tester> tester_;
  bool full_sample_drawn_ = false;
  std::string text_;  // report text being formed
  report::RecordWriter writer_ = report::RecordWriter::memory(text_);
};

// The results of the full sample and of every window.
struct TestResults {
  SampleResult full_sample;
  std::vector<SampleResult> windows;
};

// The whole test of `design`, with options.lengthwindow's windows.
TestResults run_test(const TestDesign& design, const TestOptions& options, Observer& observer,
                     const RunControl& control = {});
TestResults run_test(const TestDesign& design, const TestOptions& options,
                     const RunControl& control = {});

}  // namespace api
