// The executor: pools borrow its idle threads, several at once and one after another, and a
// runner on it gives the bits of a runner on threads of its own.
#include "engine/executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine_test_support.h"
#include "engine/sample_runner.h"
#include "engine/thread_limit.h"
#include "engine/written_events.h"
#include "numeric/kernels.h"

namespace engine {
namespace {

using test_support::Design;
using test_support::Splits;

// A number for the calling thread, never given to another: unlike a
// std::thread::id, not reused by a thread started after another ended, so
// that a pool starting threads of its own cannot pass for one reusing the
// executor's.
std::uint64_t thread_serial() {
  static std::atomic<std::uint64_t> next{0};
  thread_local const std::uint64_t serial = ++next;
  return serial;
}

// Parties that wait for one another, each for a few seconds at most, so
// that one that never comes fails the test instead of hanging it.
class Rendezvous {
 public:
  explicit Rendezvous(int parties) : left_(parties) {}

  bool arrive_and_wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (--left_ == 0) all_came_.notify_all();
    return all_came_.wait_for(lock, std::chrono::seconds(10), [&] { return left_ <= 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_came_;
  int left_;
};

// What a pool on the executor did.
struct PoolRun {
  int threads = 0;               // its threads()
  std::set<std::uint64_t> lent;  // the threads that ran its meeting tasks
  std::set<int> workers;         // the worker numbers they ran them as
  bool met = false;              // every meeting task met the caller
  bool every_task_ran = false;
};

constexpr int kCountedTasks = 200;

// A pool on `executor` asking for `threads`. Its first tasks, one for each
// borrowed thread, meet one another and the caller, which helps with none
// until they have met: so each ran on a borrowed thread of its own. Then
// kCountedTasks tasks, run by any thread. `while_held` runs once the pool
// has its threads, before any task.
PoolRun run_pool(Executor& executor, int threads,
                 const std::function<void()>& while_held = [] {}) {
  PoolRun run;
  std::vector<std::uint64_t> meeting_threads;
  std::vector<int> meeting_workers;
  std::vector<char> ran(kCountedTasks, 0);
  std::unique_ptr<Rendezvous> meeting;
  std::atomic<int> missed{0};
  int meeting_tasks = 0;
  ThreadPool pool(
      executor, threads, threads + kCountedTasks,
      [&](int worker, int task) {
        if (task < meeting_tasks) {
          meeting_threads[static_cast<std::size_t>(task)] = thread_serial();
          meeting_workers[static_cast<std::size_t>(task)] = worker;
          if (!meeting->arrive_and_wait()) ++missed;
        } else {
          ran[static_cast<std::size_t>(task - meeting_tasks)] = 1;
        }
      },
      [](int) { return false; });
  run.threads = pool.threads();
  meeting_tasks = run.threads - 1;
  meeting_threads.resize(static_cast<std::size_t>(meeting_tasks));
  meeting_workers.resize(static_cast<std::size_t>(meeting_tasks));
  meeting = std::make_unique<Rendezvous>(meeting_tasks + 1);
  while_held();
  for (int task = 0; task < meeting_tasks + kCountedTasks; ++task) pool.submit(task);
  const bool caller_met = meeting->arrive_and_wait();
  pool.drain();
  run.met = caller_met && missed == 0;
  run.lent.insert(meeting_threads.begin(), meeting_threads.end());
  run.workers.insert(meeting_workers.begin(), meeting_workers.end());
  run.every_task_ran = std::all_of(ran.begin(), ran.end(), [](char r) { return r == 1; });
  return run;
}

// Workers 1 .. threads - 1: the caller alone is worker 0.
std::set<int> borrowed_workers(int threads) {
  std::set<int> workers;
  for (int w = 1; w < threads; ++w) workers.insert(w);
  return workers;
}

bool disjoint(const std::set<std::uint64_t>& a, const std::set<std::uint64_t>& b) {
  std::vector<std::uint64_t> common;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(common));
  return common.empty();
}

// threads - 1 threads, never the caller, and the next pools the same ones.
TEST(Executor, PoolsRunTheirTasksOnItsThreadsOneAfterAnother) {
  Executor executor(3);
  const PoolRun first = run_pool(executor, 4);
  EXPECT_EQ(first.threads, 4);
  EXPECT_TRUE(first.met);
  EXPECT_TRUE(first.every_task_ran);
  EXPECT_EQ(first.lent.size(), 3u);
  EXPECT_EQ(first.workers, borrowed_workers(4));
  EXPECT_FALSE(first.lent.contains(thread_serial()));
  struct Case {
    int asked, threads;
  };
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{4, 4}, Case{9, 4}}) {
    SCOPED_TRACE(testing::Message() << c.asked << " threads asked for");
    const PoolRun next = run_pool(executor, c.asked);
    EXPECT_EQ(next.threads, c.threads);
    EXPECT_TRUE(next.met);
    EXPECT_TRUE(next.every_task_ran);
    EXPECT_EQ(next.lent.size(), static_cast<std::size_t>(c.threads - 1));
    EXPECT_EQ(next.workers, borrowed_workers(c.threads));
    EXPECT_TRUE(std::includes(first.lent.begin(), first.lent.end(), next.lent.begin(),
                              next.lent.end()));
  }
}

// Two callers, each with a pool of three threads on an executor of four:
// both pools exist at once, each with two threads the other has not.
TEST(Executor, PoolsAtOnceHaveThreadsOfTheirOwn) {
  Executor executor(4);
  Rendezvous both_held(2);
  bool held[2] = {false, false};
  PoolRun runs[2];
  std::vector<std::thread> callers;
  for (int c = 0; c < 2; ++c) {
    callers.emplace_back([&, c] {
      runs[c] = run_pool(executor, 3, [&] { held[c] = both_held.arrive_and_wait(); });
    });
  }
  for (std::thread& caller : callers) caller.join();
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(testing::Message() << "caller " << c);
    EXPECT_TRUE(held[c]);
    EXPECT_EQ(runs[c].threads, 3);
    EXPECT_TRUE(runs[c].met);
    EXPECT_TRUE(runs[c].every_task_ran);
    EXPECT_EQ(runs[c].lent.size(), 2u);
    EXPECT_EQ(runs[c].workers, borrowed_workers(3));
  }
  EXPECT_TRUE(disjoint(runs[0].lent, runs[1].lent));
}

// While one pool holds some of the executor's threads, another asking for
// more than are left gets those left, or none, and still runs every task.
TEST(Executor, APoolGetsOnlyTheThreadsIdleWhenItIsMade) {
  struct Case {
    int executor_threads, held_asks, asked, threads;
  };
  for (const Case c : {Case{0, 2, 4, 1}, Case{2, 3, 4, 1}, Case{3, 3, 4, 2}, Case{5, 2, 3, 3}}) {
    SCOPED_TRACE(testing::Message() << c.executor_threads << " threads, " << c.held_asks
                                    << " asked for by the pool holding them, " << c.asked
                                    << " by the next");
    Executor executor(c.executor_threads);
    PoolRun second;
    const PoolRun held =
        run_pool(executor, c.held_asks, [&] { second = run_pool(executor, c.asked); });
    EXPECT_EQ(second.threads, c.threads);
    EXPECT_TRUE(second.met);
    EXPECT_TRUE(second.every_task_ran);
    EXPECT_EQ(second.lent.size(), static_cast<std::size_t>(c.threads - 1));
    EXPECT_EQ(second.workers, borrowed_workers(c.threads));
    EXPECT_TRUE(disjoint(held.lent, second.lent));
  }
}

TEST(Executor, JoinsWhatItStartedWhenAThreadCannotStart) {
  test_support::expect_thread_start_error(64, [] { Executor executor(64); });
}

// y(t) = 0.6 y(t-1) + 1 + 0.3 z(t-1) + e(t); columns: the lag, a constant
// and z(t-1) as the causing variable.
std::unique_ptr<Design> causal_design(int n) {
  auto d = std::make_unique<Design>(n, 3, 1, 1);
  double previous = 0.5;
  for (int t = 1; t <= n; ++t) {
    const double z = static_cast<double>((t * 7 + 2) % 13 - 6) / 5.0;
    d->x(t, 1) = previous;
    d->x(t, 2) = 1.0;
    d->x(t, 3) = z;
    d->y(t) = 0.6 * previous + 1.0 + 0.3 * z + static_cast<double>((t * 11) % 17 - 8) / 6.0;
    previous = d->y(t);
  }
  return d;
}

class KeepResults final : public WrittenEvents {
 public:
  using WrittenEvents::WrittenEvents;
  void end(int, const SplitTestResult& result) override { results.push_back(result); }
  std::vector<SplitTestResult> results;
};

struct RunnerRun {
  std::string text;
  std::vector<SplitTestResult> results;
  numeric::GeneratorState generators;
};

// The full sample and a window, one per bootstrap scheme, on a runner of
// `threads` threads, on `executor`'s when there is one.
RunnerRun run_runner(int threads, Executor* executor) {
  numeric::choose_kernels(numeric::KernelChoice::kBest);
  const std::unique_ptr<Design> design = causal_design(40);
  const Splits full(6, 34, 300, 0, 1);
  const Splits window(6, 24, 300, 1, 0);
  const std::vector<SampleTest> tests{{design->view(), full.settings},
                                      {design->window(9, 30), window.settings}};
  RunnerRun run;
  numeric::seed_generators(run.generators, 4242);
  report::RecordWriter out = report::RecordWriter::memory(run.text);
  KeepResults sink(out, out);
  SampleRunner runner(threads, DesignSize{40, 3, 29}, executor);
  runner.run(tests, run.generators, sink);
  run.results = sink.results;
  return run;
}

bool same_floats(const ResultRow& a, const ResultRow& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Every statistic and p-value, to the bit, whether the runner got all the
// threads it asked for from the executor or fewer.
TEST(Executor, RunnerOnItGivesTheBitsOfARunnerWithItsOwnThreads) {
  const RunnerRun own = run_runner(4, nullptr);
  ASSERT_EQ(own.results.size(), 2u);
  for (const int executor_threads : {3, 8, 1}) {
    SCOPED_TRACE(testing::Message() << "an executor of " << executor_threads << " threads");
    Executor executor(executor_threads);
    const RunnerRun borrowed = run_runner(4, &executor);
    EXPECT_EQ(borrowed.text, own.text);
    ASSERT_EQ(borrowed.results.size(), own.results.size());
    for (std::size_t s = 0; s < own.results.size(); ++s) {
      SCOPED_TRACE(testing::Message() << "sample " << s);
      EXPECT_EQ(test_support::bits(borrowed.results[s].usualF),
                test_support::bits(own.results[s].usualF));
      EXPECT_TRUE(same_floats(borrowed.results[s].stat, own.results[s].stat));
      EXPECT_TRUE(same_floats(borrowed.results[s].pval, own.results[s].pval));
    }
    test_support::expect_same_state(borrowed.generators, own.generators);
  }
}

}  // namespace
}  // namespace engine
