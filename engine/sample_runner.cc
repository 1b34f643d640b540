// The coordinator of a run's tests and the bootstrap tasks it hands to the pool.
#include "engine/sample_runner.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>
#include <type_traits>

#include "engine/certified_comparisons.h"
#include "engine/comparison_check.h"
#include "engine/own_fit_findings.h"
#include "report/record_writer.h"

namespace engine {

// A generated sample whose groups of split points its worker shares with
// threads that would otherwise be idle: each takes the next groups until
// none is left. open, and the count of helpers, are under the runner's mutex.
template <numeric::RealType Real>
struct SampleRunnerOf<Real>::SharedSample {
  const RegressionDesign* design = nullptr;
  const TestScheme* scheme = nullptr;
  SplitStatsWorkspaceOf<Real>* work = nullptr;
  Real* row = nullptr;
  int groups = 0;
  int chunk = 1;
  std::atomic<int> next_group{0};
  bool open = false;
  int helpers = 0;

  bool has_groups_left() const { return next_group.load() < groups; }

  void take_groups(numeric::SplitLaneCoefficients& lanes) {
    for (;;) {
      const int first = next_group.fetch_add(chunk);
      if (first >= groups) return;
      split_statistics(*design, *scheme, *work, first, std::min(first + chunk, groups), lanes, row);
    }
  }
};

// What one worker computes in: its own workspace, generated sample and counts.
template <numeric::RealType Real>
struct SampleRunnerOf<Real>::Worker {
  explicit Worker(DesignSize size)
      : stats(size), sample(size.n, size.k), draws(size.n), counts(counts_capacity(size)) {}

  static TestSettings counts_capacity(DesignSize size) {
    TestSettings s;
    s.taumin = 1;
    s.taumax = size.n;
    return s;
  }

  SplitStatsWorkspaceOf<Real> stats;
  GeneratedSampleOf<Real> sample;
  numeric::GeneratorStateOf<Real> generators;  // a block's stream, drawn again here
  SampleDrawsOf<Real> draws;
  StatisticsRowOf<Real> row = make_row<Real>();
  ExceedanceCounts counts;
  StatisticsRowOf<Real> exact_row = kCheckComparisons ? make_row<Real>() : StatisticsRowOf<Real>();
  long fixed_columns_of = -1;  // the sample whose fixed columns `sample` holds
  SharedSample shared;
  int index = 0;  // in the runner's workers
};

// A sample between its own row and its p-values.
template <numeric::RealType Real>
struct SampleRunnerOf<Real>::SampleState {
  explicit SampleState(DesignSize size) : tested(size.n, size.k) {}
  const RegressionDesign& design() const { return tested.design(); }

  const SampleTestOf<Real>* test = nullptr;
  TestedDesign tested;  // the sample's design less its aliased columns
  long serial = -1;
  DrawPlan plan;
  RestrictedFitOf<Real> fit;
  StatisticsRowOf<Real> row0 = make_row<Real>();
  SplitTestResult result;
  StatisticsRowOf<Real> pval = make_row<Real>();  // the bootstrap's p-values, then in `result`
  SampleOutput output;
  ExceedanceCounts counts{TestScheme{}};
  int block_samples = 1;         // generated samples in one of its blocks
  int produced = 0;              // generated samples drawn and handed out
  int done = 0;                  // generated samples tested and counted, under the mutex
  int progress_owed = 0;         // progress lines drawn past before the sample's printout
  bool row_ready = false;        // row0 computed, under the mutex
  bool shareable = false;        // its generated samples are worth splitting by split points
  bool printing = false;         // the printout has started
  int printed_to = 0;            // the last split point whose table is out
  bool begun = false;            // the whole printout is out
  bool own_row_started = false;  // computed or handed to the pool
  // Its split tables, formed with the own row on a worker when they are
  // few; otherwise formed on the calling thread as they are printed.
  bool tables_ahead = false;
  std::string split_tables;
  std::size_t tables_sent = 0;
  std::atomic<bool> own_row_done{false};  // the findings too, and the tables ahead
  std::exception_ptr failure;             // of the own row on a worker, under the mutex
};

// Consecutive generated samples of one sample: the stream as it stood
// before the first one's draws, from which the worker that tests them draws
// them again, while the calling thread walks on. With one thread the walk's
// draws are kept instead, since drawing them again would only cost.
template <numeric::RealType Real>
struct SampleRunnerOf<Real>::Block {
  Block(int kept, int n) : draws(static_cast<std::size_t>(kept), SampleDrawsOf<Real>(n)) {}
  int state = 0;
  int first = 0;  // the replication number of the first, from 1
  int count = 0;
  numeric::GeneratorStateOf<Real> start;
  std::vector<SampleDrawsOf<Real>> draws;  // the kept draws, or none
};

namespace {

// A generated sample is shared by split points when its cross-sample
// residuals (terms of n * nsplit * (k + kr)) are this many.
constexpr long kShareableTerms = 4000000;

// The work of testing one generated sample locally, in rough units: the
// fits grow with the observations and split points times the columns
// squared; the cross-sample residuals are mostly decided without being formed.
long sample_work(DesignSize size) {
  return static_cast<long>(size.n + size.nsplit) * (size.k + 20) * std::max(size.k, 1);
}

// Generated samples in one task, sized by the sample's own design: enough
// work that handing it out (waking a thread costs the calling thread
// several microseconds) costs little, few enough that the threads finish
// together.
int samples_per_block(DesignSize size) {
  return static_cast<int>(std::clamp(300000L / std::max(sample_work(size), 1L) + 1, 1L, 64L));
}

// Generated samples in a block sent to another process: ten times the work
// a local block had before most comparisons were decided without the
// cross-sample residuals, so that sending it and its counts (a message
// each way) costs little beside testing it, and few enough that the end of
// a sample waits little for its last block.
int samples_per_remote_block(DesignSize size) {
  const long work = static_cast<long>(size.n) * (size.nsplit + 50) * std::max(size.k, 1);
  return static_cast<int>(std::clamp(4000000L / std::max(work, 1L) + 1, 1L, 64L));
}

// Blocks in flight: enough to keep the workers busy while the calling
// thread prints; a block holds no draws, only where the stream stood.
int blocks_in_flight(int threads) { return 8 * threads + 2; }

// Split tables printed between two rounds of handing out blocks.
constexpr int kSplitTablesAtOnce = 8;

// Formed ahead with the own row only when their text stays small: each
// table has a line for each column and three more.
constexpr long kTableLinesAhead = 40000;

// Report text handed on between two rounds of handing out blocks.
constexpr std::size_t kTextAtOnce = 64 * 1024;

// A pool on the executor's threads when there is an executor, otherwise on
// threads of its own.
ThreadPool pool_on(Executor* executor, int threads, int capacity, ThreadPool::TaskRoutine routine,
                   ThreadPool::IdleRoutine idle) {
  if (executor == nullptr) {
    return ThreadPool(threads, capacity, std::move(routine), std::move(idle));
  }
  return ThreadPool(*executor, threads, capacity, std::move(routine), std::move(idle));
}

}  // namespace

template <numeric::RealType Real>
SampleRunnerOf<Real>::SampleRunnerOf(int threads, DesignSize largest, Executor* executor)
    : largest_(largest),
      block_count_(blocks_in_flight(threads)),
      remote_block_samples_(samples_per_remote_block(largest)),
      lanes_(static_cast<std::size_t>(threads)),
      pool_(pool_on(
          executor, threads, block_count_ + 2,
          [this](int worker, int task) { run_task(worker, task); },
          [this](int worker) { return lend_a_hand(worker); })) {
  // One thread keeps the draws of blocks sized, as those of any sample fit
  // in its storage, by the largest design.
  kept_draws_ = pool_.threads() == 1 ? samples_per_block(largest) : 0;
  for (int b = 0; b < block_count_; ++b) {
    blocks_.push_back(std::make_unique<Block>(kept_draws_, largest.n));
  }
  for (auto& state : states_) state = std::make_unique<SampleState>(largest);
  own_shared_ = std::make_unique<SharedSample>();
  // The pool's idle threads already read the slots. Threads asked for but
  // not got from an executor get none.
  for (int index = 0; index < pool_.threads(); ++index) {
    auto lanes = std::make_unique<numeric::SplitLaneCoefficients>();
    std::lock_guard<std::mutex> lock(mutex_);
    lanes_[static_cast<std::size_t>(index)] = std::move(lanes);
  }
  add_workers(1);
  if (pool_.threads() > 1) own_row_work_ = std::make_unique<SplitStatsWorkspaceOf<Real>>(largest);
  free_blocks_.reserve(blocks_.size());
}

template <numeric::RealType Real>
SampleRunnerOf<Real>::~SampleRunnerOf() = default;

// Workers' storage comes on the calling thread, before any task needs it,
// so that a shortage of memory is the run's error and not an abort in a
// thread; a run of few generated samples a sample needs few.
template <numeric::RealType Real>
void SampleRunnerOf<Real>::add_workers(int count) {
  while (static_cast<int>(workers_.size()) < count) {
    auto created = std::make_unique<Worker>(largest_);
    created->stats.use_kernels(*kernels_);
    created->index = static_cast<int>(workers_.size());
    std::lock_guard<std::mutex> lock(mutex_);
    free_workers_.push_back(created->index);
    workers_.push_back(std::move(created));
  }
}

template <numeric::RealType Real>
int SampleRunnerOf<Real>::block_samples(DesignSize size) const {
  return kept_draws_ > 0 ? kept_draws_ : samples_per_block(size);
}

// At most two samples' blocks are in flight at once. A sample's design
// less its aliased columns has blocks no smaller than the design given.
template <numeric::RealType Real>
int SampleRunnerOf<Real>::workers_needed(std::span<const SampleTestOf<Real>> samples) const {
  long blocks = 0;
  for (const SampleTestOf<Real>& test : samples) {
    const int per_block =
        block_samples({test.design.n, test.design.numreg, test.settings.nsplit()});
    blocks = std::max(blocks, 2L * ((test.settings.numsim + per_block - 1) / per_block));
  }
  return static_cast<int>(std::clamp(blocks, 1L, static_cast<long>(pool_.threads())));
}

template <numeric::RealType Real>
auto SampleRunnerOf<Real>::take_worker() -> Worker& {
  std::lock_guard<std::mutex> lock(mutex_);
  const int index = free_workers_.back();
  free_workers_.pop_back();
  return *workers_[static_cast<std::size_t>(index)];
}

template <numeric::RealType Real>
void SampleRunnerOf<Real>::set_remote_testers(RemoteTestersOf<Real>* remote) {
  if (remote == nullptr) return;
  remote_ = remote;
  // The next sample's own row is then computed while the remote testers
  // work on the one before, whatever the number of threads here.
  if (!own_row_work_) {
    own_row_work_ = std::make_unique<SplitStatsWorkspaceOf<Real>>(largest_);
    own_row_work_->use_kernels(*kernels_);
  }
}

template <numeric::RealType Real>
void SampleRunnerOf<Real>::use_kernels(const numeric::RunKernelTable<Real>& kernels) {
  kernels_ = &kernels;
  for (const std::unique_ptr<Worker>& w : workers_) {
    if (w) w->stats.use_kernels(kernels);
  }
  if (own_row_work_) own_row_work_->use_kernels(kernels);
}

template <numeric::RealType Real>
bool SampleRunnerOf<Real>::stopping() const {
  return cancel_token_ != nullptr && cancel_token_->cancelled();
}

// A thread with nothing queued joins a shared sample that has groups left.
template <numeric::RealType Real>
bool SampleRunnerOf<Real>::lend_a_hand(int worker_index) {
  // Mostly none is: the idle threads then leave the mutex to the others.
  if (shared_open_.load(std::memory_order_acquire) == 0) return false;
  SharedSample* shared = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (own_shared_->open && own_shared_->has_groups_left()) shared = own_shared_.get();
    for (const std::unique_ptr<Worker>& w : workers_) {
      if (shared == nullptr && w->shared.open && w->shared.has_groups_left()) shared = &w->shared;
    }
    if (shared != nullptr) ++shared->helpers;
  }
  if (shared == nullptr) return false;
  shared->take_groups(*lanes_[static_cast<std::size_t>(worker_index)]);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --shared->helpers;
  }
  helpers_left_.notify_all();
  return true;
}

// The exact F(tau) of a generated sample's listed split points, shared
// with idle threads when they are many.
template <numeric::RealType Real>
class SampleRunnerOf<Real>::SharedSplitPoints final : public ExactSplitPointsOf<Real> {
 public:
  SharedSplitPoints(SampleRunnerOf& runner, SharedSample& shared, const RegressionDesign& design,
                    const TestScheme& scheme)
      : runner_(runner), shared_(shared), design_(design), scheme_(scheme) {}

  void compute(SplitStatsWorkspaceOf<Real>& work, Real* row) override {
    if (split_groups(work) < kSharedGroups) {
      split_statistics(design_, scheme_, work, 0, split_groups(work), work.splits.group, row);
    } else {
      runner_.share_split_points(shared_, design_, scheme_, work, row);
    }
  }

 private:
  // Fewer groups than this are not worth waking other threads for.
  static constexpr int kSharedGroups = 4;

  SampleRunnerOf& runner_;
  SharedSample& shared_;
  const RegressionDesign& design_;
  const TestScheme& scheme_;
};

// The statistics of one generated sample that its comparisons with the
// sample's own row need, which the first of a block waits for. The exact
// split statistics of a long one are shared by split points with threads
// that run out of tasks (at the end of a run, or when the samples are fewer
// than the threads).
template <numeric::RealType Real>
void SampleRunnerOf<Real>::sample_row(Worker& w, const RegressionDesign& generated,
                                      const SampleState& st, bool first_of_block) {
  const TestSettingsOf<Real>& settings = st.test->settings;
  sample_fits(generated, settings, w.stats, w.row.data(), kComparisonBounds<Real>);
  if (first_of_block) wait_for_own_row(st);
  if (st.shareable) {
    SharedSplitPoints exact(*this, w.shared, generated, settings);
    compared_statistics(generated, settings, st.row0.data(), w.stats, exact, w.row.data());
  } else {
    LocalSplitPointsOf<Real> exact(generated, settings);
    compared_statistics(generated, settings, st.row0.data(), w.stats, exact, w.row.data());
  }
}

// sample_statistics with the split points shared through `shared`.
template <numeric::RealType Real>
void SampleRunnerOf<Real>::shared_statistics(SharedSample& shared, const RegressionDesign& design,
                                             const TestSettingsOf<Real>& settings,
                                             SplitStatsWorkspaceOf<Real>& work, Real* row) {
  sample_fits(design, settings, work, row);
  list_formed_split_points(settings, work, row);
  share_split_points(shared, design, settings, work, row);
  order_statistics_and_mean(settings, work, row);
}

// The split points of work.splits.exact_taus, in groups taken by this
// thread and by those that lend a hand.
template <numeric::RealType Real>
void SampleRunnerOf<Real>::share_split_points(SharedSample& shared, const RegressionDesign& design,
                                              const TestScheme& scheme,
                                              SplitStatsWorkspaceOf<Real>& work, Real* row) {
  const int groups = split_groups(work);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    shared.design = &design;
    shared.scheme = &scheme;
    shared.work = &work;
    shared.row = row;
    shared.groups = groups;
    shared.chunk = std::max(1, groups / (4 * pool_.threads()));
    shared.next_group.store(0);
    shared.open = true;
    shared_open_.fetch_add(1, std::memory_order_release);
  }
  pool_.wake_idle();
  shared.take_groups(work.splits.group);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    shared.open = false;
    shared_open_.fetch_sub(1, std::memory_order_release);
    helpers_left_.wait(lock, [&shared] { return shared.helpers == 0; });
  }
}

// The draws of generated sample `i` of the block: kept, or drawn again.
template <numeric::RealType Real>
const SampleDrawsOf<Real>& SampleRunnerOf<Real>::block_draws(Worker& w, const Block& block,
                                                             const DrawPlan& plan, int i) {
  if (!block.draws.empty()) return block.draws[static_cast<std::size_t>(i)];
  draw_sample(plan, w.generators, w.draws);
  return w.draws;
}

// Tasks past the blocks are the own rows of the two samples under way.
template <numeric::RealType Real>
void SampleRunnerOf<Real>::run_task(int worker, int task) {
  if (task < block_count_) {
    run_block(worker, task);
  } else {
    own_row_task(*states_[task - block_count_]);
  }
}

// The own row on a worker. A failure is the calling thread's to report;
// the workers waiting for the row go on, their counts then unused.
template <numeric::RealType Real>
void SampleRunnerOf<Real>::own_row_task(SampleState& st) {
  try {
    compute_own_row(st);
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    st.failure = std::current_exception();
    st.row_ready = true;
  }
  own_row_ready_.notify_all();
  // The task's end wakes the calling thread, should it wait for the row.
  st.own_row_done.store(true, std::memory_order_release);
}

// The rest of the sample's own row, with the in-sample test's printout,
// and its split tables when they are formed ahead.
template <numeric::RealType Real>
void SampleRunnerOf<Real>::compute_own_row(SampleState& st) {
  const SampleTestOf<Real>& test = *st.test;
  Real* row = st.row0.data();
  const RegressionDesign& design = st.design();
  SplitStatsWorkspaceOf<Real>& work = own_row_work();
  // Shared through a sample of its own: the workers' storage may be in use.
  if (st.shareable) {
    shared_statistics(*own_shared_, design, test.settings, work, row);
  } else {
    sample_statistics(design, test.settings, work, row);
  }
  finish_own_row(design, &st.output, row, st.result);
  for (int i = 1; i <= kLastSummaryEntry; ++i) st.result.stat[i] = row[i];
  for (int tau = test.settings.taumin; tau <= test.settings.taumax; ++tau) {
    st.result.stat[split_entry(tau)] = row[split_entry(tau)];
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    st.row_ready = true;
  }
  own_row_ready_.notify_all();
  // Once the workers have the row: only the sample's end reads the findings.
  st.result.findings = own_fit_findings(st.tested, test.settings, work.fits, work.printout);
  if (st.tables_ahead) {
    st.split_tables.clear();
    report::RecordWriter tables = report::RecordWriter::memory(st.split_tables);
    print_split_points(tables, design, test.settings, row, work, test.settings.taumin,
                       test.settings.taumax);
  }
}

template <numeric::RealType Real>
SplitStatsWorkspaceOf<Real>& SampleRunnerOf<Real>::own_row_work() {
  return own_row_work_ != nullptr ? *own_row_work_ : workers_.front()->stats;
}

template <numeric::RealType Real>
void SampleRunnerOf<Real>::run_block(int, int block_index) {
  Worker& w = take_worker();
  Block& block = *blocks_[static_cast<std::size_t>(block_index)];
  SampleState& st = *states_[block.state];
  const RegressionDesign& design = st.design();
  const TestSettingsOf<Real>& settings = st.test->settings;
  if (w.fixed_columns_of != st.serial) {
    w.sample.copy_fixed_columns(design);
    w.fixed_columns_of = st.serial;
  }
  const RegressionDesign generated = w.sample.view(design);
  w.counts.reset(settings);
  if (block.draws.empty()) w.generators = block.start;
  int tested = 0;
  // After a stop signal the rest of the block is left: the run stops
  // sooner, and since its samples are not counted as done the sample never
  // ends with them missing.
  for (; tested < block.count && !stopping(); ++tested) {
    build_sample(design, st.plan, st.fit, block_draws(w, block, st.plan, tested), w.sample);
    sample_row(w, generated, st, tested == 0);
    if constexpr (kCheckComparisons) {
      check_comparisons(generated, settings, st.row0.data(), w.row.data(), w.stats,
                        w.exact_row.data(), {st.serial, block.first + tested});
    }
    w.counts.add(st.row0.data(), w.row.data());
  }
  std::lock_guard<std::mutex> lock(mutex_);
  st.counts.add(w.counts);
  st.done += tested;
  free_blocks_.push_back(block_index);
  free_workers_.push_back(w.index);
}

// The first generated samples are tested while the calling thread computes
// the sample's own row, which their comparisons need.
template <numeric::RealType Real>
void SampleRunnerOf<Real>::wait_for_own_row(const SampleState& st) {
  std::unique_lock<std::mutex> lock(mutex_);
  own_row_ready_.wait(lock, [&st] { return st.row_ready; });
}

// One call of run: which sample is being printed, prepared and drawn.
template <numeric::RealType Real>
class SampleRunnerOf<Real>::Run {
 public:
  Run(SampleRunnerOf& runner, std::span<const SampleTestOf<Real>> samples,
      numeric::GeneratorStateOf<Real>& generators, RunEvents& events)
      : r_(runner),
        samples_(samples),
        generators_(generators),
        events_(events),
        split_tables_(report::RecordWriter::memory(r_.split_text_)) {}

  void go() {
    const int count = static_cast<int>(samples_.size());
    // Drawing comes before the printout, so that the workers are busy while
    // the calling thread writes the split tables. A sample's own row comes
    // once every thread has work, since their counts wait for it.
    while (emitted_ < count) {
      if (r_.stopping()) throw RunCancelled{};
      if (r_.remote_ != nullptr) take_remote_counts();
      if (may_prepare()) {
        prepare(prepared_++);
      } else if (own_row_due()) {
        start_own_row(prepared_ - 1);
      } else if (hand_out_block()) {
      } else if (send_remote_block()) {
      } else if (!state(prepared_ - 1).own_row_started) {
        start_own_row(prepared_ - 1);
      } else if (may_print(emitted_)) {
        print_some(emitted_);
      } else if (state(emitted_).begun && finished(emitted_)) {
        end(emitted_++);
      } else {
        idle();
      }
    }
  }

 private:
  SampleState& state(int s) { return *r_.states_[s % 2]; }

  // The next sample's own row is computed while the bootstrap of the one
  // being printed runs, once that one's printout is out of the own-row
  // workspace. With one thread there is nothing to overlap, and the own row
  // is computed in the workspace the tasks use.
  bool may_prepare() {
    if (prepared_ >= static_cast<int>(samples_.size())) return false;
    if (prepared_ == emitted_) return true;
    if (r_.own_row_work_ == nullptr || prepared_ != emitted_ + 1) return false;
    const SampleState& st = state(emitted_);
    return st.tables_ahead ? own_row_done(st) : st.begun;
  }

  bool own_row_in(const SampleState& st) {
    std::lock_guard<std::mutex> lock(r_.mutex_);
    return st.row_ready;
  }

  static bool own_row_done(const SampleState& st) {
    return st.own_row_done.load(std::memory_order_acquire);
  }

  // The last prepared sample's own row: a long one at once when the threads
  // are idle, to share its split points with them; otherwise once a block
  // for each thread of its generated samples is out (or all of them are).
  bool own_row_due() {
    const SampleState& st = state(prepared_ - 1);
    if (st.own_row_started) return false;
    // A worker computes it ahead; remote testers compare with it from
    // their first block on.
    if (r_.pool_.threads() > 1 || r_.remote_ != nullptr) return true;
    if (st.shareable && st.produced == 0 && nothing_in_flight()) return true;
    const int enough = std::min(numsim(prepared_ - 1), st.block_samples * r_.pool_.threads());
    return st.produced >= enough;
  }

  bool nothing_in_flight() {
    std::lock_guard<std::mutex> lock(r_.mutex_);
    return r_.free_blocks_.size() == r_.blocks_.size();
  }

  SplitStatsWorkspaceOf<Real>& own_row_work() { return r_.own_row_work(); }
  int numsim(int s) const { return samples_[static_cast<std::size_t>(s)].settings.numsim; }

  // The sample's whole-sample fits and their printout in memory, on the
  // calling thread: enough for the workers to start on its generated samples.
  void prepare(int s) {
    SampleState& st = state(s);
    const SampleTestOf<Real>& test = samples_[static_cast<std::size_t>(s)];
    st.test = &test;
    st.serial = r_.next_serial_++;
    st.tested.reduce(test.design);
    const RegressionDesign& design = st.design();
    st.plan = DrawPlan(design, test.settings);
    st.block_samples = r_.block_samples({design.n, design.numreg, test.settings.nsplit()});
    own_fit(st.tested, &st.output, st.fit, own_row_work());
    // Swapped, so that the models' storage goes round the two states.
    std::swap(st.result.models, st.output.models());
    const long terms = static_cast<long>(design.n) * test.settings.nsplit() *
                       (design.numreg + design.restricted_columns());
    st.shareable = r_.pool_.threads() > 1 && terms >= kShareableTerms;
    const long table_lines = static_cast<long>(test.settings.nsplit()) * (design.numreg + 3);
    st.tables_ahead = r_.pool_.threads() > 1 && table_lines <= kTableLinesAhead;
    st.tables_sent = 0;
    st.own_row_started = false;
    st.own_row_done.store(false, std::memory_order_relaxed);
    st.counts.reset(test.settings);
    st.produced = 0;
    st.done = 0;
    st.progress_owed = 0;
    st.printing = false;
    st.begun = false;
    std::lock_guard<std::mutex> lock(r_.mutex_);
    st.row_ready = false;
  }

  // The sample's own row: on a worker when there are workers, so that the
  // calling thread goes on walking the stream.
  void start_own_row(int s) {
    SampleState& st = state(s);
    st.own_row_started = true;
    if (r_.pool_.threads() > 1) {
      r_.pool_.submit(r_.block_count_ + s % 2);
    } else {
      r_.compute_own_row(st);
      st.own_row_done.store(true, std::memory_order_relaxed);
    }
  }

  // The printout may start once the own row is in, its tables too when
  // they were formed ahead; a failure on the worker is the run's.
  bool may_print(int s) {
    SampleState& st = state(s);
    if (st.begun || !own_row_done(st)) return false;
    std::lock_guard<std::mutex> lock(r_.mutex_);
    if (st.failure) std::rethrow_exception(st.failure);
    return true;
  }

  // The printout, a few split tables at a time, so that handing out blocks
  // keeps the workers busy meanwhile. The split tables, its bulk, are
  // formed only now, a few at a time.
  void print_some(int s) {
    SampleState& st = state(s);
    const SampleTestOf<Real>& test = *st.test;
    if (!st.printing) {
      events_.begin(s);
      st.output.replay(events_);
      st.printing = true;
      st.printed_to = test.settings.taumin - 1;
    }
    if (st.tables_ahead ? !send_some_tables(st) : !print_some_tables(st)) return;
    for (int line = 1; line <= st.progress_owed; ++line) progress(line * 1000, numsim(s));
    st.begun = true;
  }

  // The next split tables formed from the own row's fits; true once the last is out.
  bool print_some_tables(SampleState& st) {
    const TestScheme& settings = st.test->settings;
    const int last = std::min(st.printed_to + kSplitTablesAtOnce, settings.taumax);
    r_.split_text_.clear();
    print_split_points(split_tables_, st.design(), settings, st.row0.data(), own_row_work(),
                       st.printed_to + 1, last);
    events_.report_text(r_.split_text_);
    st.printed_to = last;
    return last == settings.taumax;
  }

  // The next part of the tables formed ahead, in whole lines; true once the last is out.
  bool send_some_tables(SampleState& st) {
    const std::string& text = st.split_tables;
    std::size_t end = st.tables_sent + kTextAtOnce;
    if (end >= text.size()) {
      end = text.size();
    } else {
      const std::size_t line_end = text.find('\n', end);
      end = line_end == std::string::npos ? text.size() : line_end + 1;
    }
    events_.report_text(std::string_view(text).substr(st.tables_sent, end - st.tables_sent));
    st.tables_sent = end;
    return end == text.size();
  }

  void progress(int r, int total) { events_.progress(r, total); }

  // Draws the next block of generated samples in stream order and hands it
  // to the pool; false when none can be drawn now.
  bool hand_out_block() {
    if (!any_left_to_draw()) return false;
    int block_index;
    {
      std::lock_guard<std::mutex> lock(r_.mutex_);
      if (r_.free_blocks_.empty() || local_blocks_full()) return false;
      block_index = r_.free_blocks_.back();
      r_.free_blocks_.pop_back();
    }
    Block& block = *r_.blocks_[static_cast<std::size_t>(block_index)];
    const SampleState& st = state(drawing_);
    block.state = drawing_ % 2;
    block.first = st.produced + 1;
    block.count = std::min(st.block_samples, numsim(drawing_) - st.produced);
    block.start = generators_;
    for (int i = 0; i < block.count; ++i) {
      if (block.draws.empty()) {
        walk_past_next();
      } else {
        draw_next(block.draws[static_cast<std::size_t>(i)]);
      }
    }
    r_.pool_.submit(block_index);
    return true;
  }

  // With remote testers, a few blocks here at a time, so that the end of a
  // sample does not wait for a long queue on this process.
  bool local_blocks_full() const {
    const std::size_t in_flight = r_.blocks_.size() - r_.free_blocks_.size();
    return r_.remote_ != nullptr && in_flight > static_cast<std::size_t>(r_.pool_.threads());
  }

  bool any_left_to_draw() {
    while (drawing_ < prepared_ && state(drawing_).produced == numsim(drawing_)) ++drawing_;
    return drawing_ < prepared_;
  }

  // Takes the next generated sample's draws of the sample being drawn.
  void draw_next(SampleDrawsOf<Real>& draws) { draw_sample(count_next().plan, generators_, draws); }

  // Walks the stream past the next generated sample, which is drawn again
  // where it is tested.
  void walk_past_next() { skip_sample(count_next().plan, generators_); }

  // The sample being drawn, one more of its generated samples counted.
  SampleState& count_next() {
    SampleState& st = state(drawing_);
    // The progress line of sample r comes before it is drawn; a sample
    // whose printout is not out yet owes it until then.
    const int r = ++st.produced;
    if (r % 1000 == 0) {
      if (drawing_ == emitted_ && st.begun) {
        progress(r, numsim(drawing_));
      } else {
        ++st.progress_owed;
      }
    }
    return st;
  }

  // Sends the next block to the remote testers, the stream walked past its
  // draws; false when none can be sent now.
  bool send_remote_block() {
    if (r_.remote_ == nullptr || !any_left_to_draw()) return false;
    SampleState& st = state(drawing_);
    if (!own_row_in(st) || r_.remote_->room() == 0) return false;
    typename RemoteTestersOf<Real>::Block block;
    block.serial = st.serial;
    block.test = st.test;
    block.tested = &st.tested;
    block.fit = &st.fit;
    block.row = st.row0.data();
    block.count = std::min(r_.remote_block_samples_, numsim(drawing_) - st.produced);
    block.generators = &generators_;
    r_.remote_->send(block);
    for (int i = 0; i < block.count; ++i) walk_past_next();
    return true;
  }

  void take_remote_counts() {
    r_.remote_->receive([this](const typename RemoteTestersOf<Real>::Counts& c) {
      SampleState& st = state_of(c.serial);
      std::lock_guard<std::mutex> lock(r_.mutex_);
      st.counts.add(c.counts);
      st.done += c.count;
    });
  }

  SampleState& state_of(long serial) {
    for (auto& st : r_.states_) {
      if (st->serial == serial) return *st;
    }
    throw std::logic_error("counts came back for a sample that is not under way");
  }

  // Nothing to draw or print: a block here, or a moment for the remote
  // testers when nothing runs here.
  void idle() {
    if (r_.remote_ != nullptr && nothing_in_flight()) {
      r_.remote_->wait();
    } else {
      r_.pool_.help();
    }
  }

  bool finished(int s) {
    std::lock_guard<std::mutex> lock(r_.mutex_);
    return state(s).done == numsim(s);
  }

  // The p-values come in Real and go out in double.
  void end(int s) {
    SampleState& st = state(s);
    st.counts.write_pvalues(st.row0.data(), st.pval.data());
    const TestScheme& scheme = st.test->settings;
    for (int i = 1; i <= kLastSummaryEntry; ++i) {
      if (is_bootstrapped_summary(i)) st.result.pval[i] = st.pval[i];
    }
    for (int tau = scheme.taumin; tau <= scheme.taumax; ++tau) {
      st.result.pval[split_entry(tau)] = st.pval[split_entry(tau)];
    }
    events_.end(s, st.result);
  }

  SampleRunnerOf& r_;
  std::span<const SampleTestOf<Real>> samples_;
  numeric::GeneratorStateOf<Real>& generators_;
  RunEvents& events_;
  report::RecordWriter split_tables_;
  int prepared_ = 0;
  int emitted_ = 0;
  int drawing_ = 0;
};

template <numeric::RealType Real>
void SampleRunnerOf<Real>::run(std::span<const SampleTestOf<Real>> samples,
                               numeric::GeneratorStateOf<Real>& generators, RunEvents& events) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    free_blocks_.clear();
    for (int b = static_cast<int>(blocks_.size()) - 1; b >= 0; --b) free_blocks_.push_back(b);
  }
  add_workers(workers_needed(samples));
  Run run(*this, samples, generators, events);
  try {
    run.go();
  } catch (...) {
    // Tasks still queued or running refer to this run's samples.
    pool_.drain();
    throw;
  }
}

template class SampleRunnerOf<float>;
template class SampleRunnerOf<double>;

}  // namespace engine
