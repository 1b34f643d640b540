// The tests of a run's samples: each sample's own row in order, the bootstrap samples on every
// core.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/bootstrap.h"
#include "engine/cancel_token.h"
#include "engine/regression_design.h"
#include "engine/remote_testers.h"
#include "engine/run_events.h"
#include "engine/sample_output.h"
#include "engine/split_stats.h"
#include "engine/thread_pool.h"
#include "numeric/random.h"
#include "numeric/real_type.h"

namespace engine {

// One sample to test: the full sample or a rolling window, with the weights
// of its split points in the run's precision.
template <numeric::RealType Real>
struct SampleTestOf {
  RegressionDesign design;
  TestSettingsOf<Real> settings;
  // The observation of the run's data that is the design's first: testers
  // in other processes hold that data and view the sample in it.
  std::int32_t first = 1;
};
using SampleTest = SampleTestOf<float>;

// Thrown by SampleRunner::run when its cancel token was cancelled.
struct RunCancelled {};

// Tests samples one after another as the report shows them, with the work
// spread over a pool of threads started once. The random stream is walked in
// one sequence on the calling thread (the first sample's generated samples,
// then the next sample's, ...), each generated sample's draws taken in
// order. A block of generated samples carries where the stream stood before
// it, and the worker that takes it draws them again, so that the calling
// thread only walks; blocks are sized by their sample's own design. Workers
// build and test the generated samples in any order, each with its own
// workspace and exceedance counts, which add up exactly. So the
// report, the console and every statistic are the same for any number of
// threads. While the bootstrap of one sample runs, the next sample's own row
// is computed and its printout made in memory. Every statistic, fit and
// comparison is in Real; the results handed to the events are in double.
template <numeric::RealType Real>
class SampleRunnerOf {
 public:
  // threads >= 1 (1: everything on the calling thread); `largest` bounds
  // every design the runner will be given. With an executor, the threads
  // beyond the calling one are those of its threads that are idle now, up
  // to threads - 1, and the executor must outlive the runner; without, the
  // runner starts its own.
  SampleRunnerOf(int threads, DesignSize largest, Executor* executor = nullptr);
  ~SampleRunnerOf();

  void run(std::span<const SampleTestOf<Real>> samples, numeric::GeneratorStateOf<Real>& generators,
           RunEvents& events);

  // A token that, once cancelled, makes run() stop within about one block of
  // generated samples: the tasks under way end, and run() throws
  // RunCancelled with every sample that was ended told to the events. It must
  // outlive the runs.
  void set_cancel_token(const CancelToken* token) { cancel_token_ = token; }

  // Testers in other processes that share every later run's generated
  // samples with the pool; they must outlive the runs.
  void set_remote_testers(RemoteTestersOf<Real>* remote);

  // The build of the kernels every later run computes with, in place of the
  // process's choice; every build gives the same bits.
  void use_kernels(const numeric::RunKernelTable<Real>& kernels);

 private:
  struct SharedSample;
  struct Worker;
  struct SampleState;
  struct Block;
  class Run;
  class SharedSplitPoints;

  void add_workers(int count);
  // Generated samples in one block of a sample of this size.
  int block_samples(DesignSize size) const;
  int workers_needed(std::span<const SampleTestOf<Real>> samples) const;
  Worker& take_worker();
  void run_task(int worker, int task);
  void run_block(int worker, int block);
  void own_row_task(SampleState& state);
  void compute_own_row(SampleState& state);
  SplitStatsWorkspaceOf<Real>& own_row_work();
  static const SampleDrawsOf<Real>& block_draws(Worker& w, const Block& block, const DrawPlan& plan,
                                                int i);
  bool lend_a_hand(int worker);
  void sample_row(Worker& w, const RegressionDesign& generated, const SampleState& state,
                  bool first_of_block);
  void shared_statistics(SharedSample& shared, const RegressionDesign& design,
                         const TestSettingsOf<Real>& settings, SplitStatsWorkspaceOf<Real>& work,
                         Real* row);
  void share_split_points(SharedSample& shared, const RegressionDesign& design,
                          const TestScheme& scheme, SplitStatsWorkspaceOf<Real>& work, Real* row);
  void wait_for_own_row(const SampleState& state);
  bool stopping() const;

  DesignSize largest_;
  int block_count_;
  int kept_draws_ = 0;  // with one thread, the draws a block keeps
  int remote_block_samples_;
  // The storage of a block's tests, which a thread takes from the free ones
  // for each block: as many as blocks can be tested at once.
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<int> free_workers_;  // under the mutex
  // The split points of the calling thread's own rows, shared with idle threads.
  std::unique_ptr<SharedSample> own_shared_;
  // Per worker, for its shares of other workers' samples.
  std::vector<std::unique_ptr<numeric::SplitLaneCoefficients>> lanes_;
  std::vector<std::unique_ptr<Block>> blocks_;
  std::unique_ptr<SampleState> states_[2];
  std::unique_ptr<SplitStatsWorkspaceOf<Real>>
      own_row_work_;  // with more than one thread or remote testers
  RemoteTestersOf<Real>* remote_ = nullptr;
  long next_serial_ = 0;
  const CancelToken* cancel_token_ = nullptr;
  const numeric::RunKernelTable<Real>* kernels_ = &numeric::run_kernels<Real>();
  std::mutex mutex_;  // the samples' counts, done tallies and own rows, and the free blocks
  std::condition_variable own_row_ready_;
  std::condition_variable helpers_left_;
  std::vector<int> free_blocks_;
  std::atomic<int> shared_open_{0};  // shared samples open, read without the mutex
  std::string split_text_;           // the split tables being reported, reused
  ThreadPool pool_;
};
using SampleRunner = SampleRunnerOf<float>;

}  // namespace engine
