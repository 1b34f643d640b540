// The schedule of the pairs: every pair once, taken back in order, the
// threads shared as the pairs left dwindle, pairs really at once, and the
// first failure in the pairs' order.
#include "pairs/pair_schedule.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace pairs {
namespace {

// Rows that say which pair they are of, and on how many threads.
PairRows rows_of(int pair, int threads) {
  PairRows rows;
  rows.rows.resize(1);
  rows.rows[0].window = pair;
  rows.rows[0].first = threads;
  return rows;
}

// A test that every worker shares, made of `test`.
PairSchedule::WorkerTest shared(PairSchedule::PairTest test) {
  return [test] { return test; };
}

constexpr auto kPatience = std::chrono::seconds(10);

// Holds each test that passes it, at most a few seconds, until `count`
// tests are in at once.
class Gate {
 public:
  explicit Gate(int count) : count_(count) {}

  // The most tests that were ever in at once.
  int most() const { return most_; }

  void pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++inside_;
    most_ = std::max(most_, inside_);
    if (inside_ >= count_) open_ = true;
    all_in_.notify_all();
    all_in_.wait_for(lock, kPatience, [&] { return open_; });
    --inside_;
  }

 private:
  const int count_;
  std::mutex mutex_;
  std::condition_variable all_in_;
  int inside_ = 0;
  int most_ = 0;
  bool open_ = false;
};

// Whether `token` was cancelled within a few seconds.
bool cancelled_soon(const engine::CancelToken& token) {
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (!token.cancelled()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST(PairSchedule, TakesEveryPairBackInOrderOnItsShareOfTheThreads) {
  const struct {
    int first, total, cpus;
    std::vector<int> shares;  // of pairs first .. total - 1
  } cases[] = {
      {0, 1, 1, {1}},
      {0, 6, 4, {1, 1, 1, 1, 2, 4}},
      {2, 6, 4, {1, 1, 2, 4}},
      {0, 5, 3, {1, 1, 1, 1, 3}},
      {0, 3, 8, {2, 4, 8}},
      {0, 12, 2, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.total) + " pairs from " + std::to_string(c.first) + " on " +
                 std::to_string(c.cpus));
    engine::Executor executor(c.cpus);
    std::atomic<int> tests{0};
    PairSchedule schedule(c.first, c.total, c.cpus, nullptr);
    schedule.start(executor,
                   shared([&](int pair, int threads, const api::RunControl& control) {
                     EXPECT_EQ(control.executor, &executor);
                     EXPECT_NE(control.cancel, nullptr);
                     ++tests;
                     return rows_of(pair, threads);
                   }),
                   [](int pair, const PairRows& rows) {
                     return std::to_string(pair) + ":" + std::to_string(rows.rows[0].first);
                   });
    for (int i = c.first; i < c.total; ++i) {
      PairSlot& slot = schedule.wait_for(i);
      ASSERT_TRUE(slot.rows) << i;
      EXPECT_EQ(slot.rows->rows[0].window, i);
      const int share = c.shares[static_cast<std::size_t>(i - c.first)];
      EXPECT_EQ(slot.rows->rows[0].first, share) << i;
      EXPECT_EQ(slot.block, std::to_string(i) + ":" + std::to_string(share));
    }
    schedule.finish();
    EXPECT_EQ(tests.load(), c.total - c.first);
    for (int i = 0; i < c.first; ++i) EXPECT_FALSE(schedule.slot(i).resolved());
    EXPECT_FALSE(schedule.first_failure());
  }
}

// Each test waits until as many are in as there are CPUs: tests one after
// another would never get there, and each would wait its seconds out.
TEST(PairSchedule, TestsAsManyPairsAtOnceAsThereAreCPUs) {
  for (const int cpus : {2, 3}) {
    SCOPED_TRACE(cpus);
    engine::Executor executor(cpus);
    Gate gate(cpus);
    PairSchedule schedule(0, cpus, cpus, nullptr);
    schedule.start(executor, shared([&](int pair, int threads, const api::RunControl&) {
                     gate.pass();
                     return rows_of(pair, threads);
                   }));
    for (int i = 0; i < cpus; ++i) ASSERT_TRUE(schedule.wait_for(i).rows);
    EXPECT_EQ(gate.most(), cpus);
  }
}

TEST(PairSchedule, EachWorkerMakesItsOwnTestOnItsOwnThread) {
  engine::Executor executor(3);
  std::mutex mutex;
  std::vector<std::thread::id> made;
  PairSchedule schedule(0, 3, 3, nullptr);
  Gate gate(3);
  schedule.start(executor, [&] {
    const std::thread::id here = std::this_thread::get_id();
    {
      std::lock_guard<std::mutex> lock(mutex);
      made.push_back(here);
    }
    return PairSchedule::PairTest([&, here](int pair, int threads, const api::RunControl&) {
      EXPECT_EQ(std::this_thread::get_id(), here);
      gate.pass();
      return rows_of(pair, threads);
    });
  });
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(schedule.wait_for(i).rows);
  schedule.finish();
  ASSERT_EQ(made.size(), 3u);
  EXPECT_NE(made[0], std::this_thread::get_id());
  EXPECT_NE(made[0], made[1]);
  EXPECT_NE(made[1], made[2]);
  EXPECT_NE(made[0], made[2]);
}

// Pair 3 fails at once; pair 1, in its test meanwhile, fails only once the
// failure has cancelled it, and pair 2 stops there. The failure told is
// pair 1's, the first in order, though it came last.
TEST(PairSchedule, AFailureCancelsTheOthersAndTheFirstInOrderIsTold) {
  engine::Executor executor(4);
  Gate gate(4);
  PairSchedule schedule(0, 8, 4, nullptr);
  schedule.start(executor, shared([&](int pair, int threads, const api::RunControl& control) {
                   if (pair < 4) gate.pass();
                   if (pair == 3) throw std::runtime_error("three");
                   if (pair == 0 || !cancelled_soon(*control.cancel)) return rows_of(pair, threads);
                   if (pair == 1) throw std::runtime_error("one");
                   throw api::Cancelled();
                 }));
  EXPECT_TRUE(schedule.wait_for(0).rows);
  PairSlot& one = schedule.wait_for(1);
  EXPECT_TRUE(one.failure);
  EXPECT_TRUE(schedule.wait_for(2).cancelled);
  schedule.finish();
  EXPECT_TRUE(schedule.cancelled());
  // A worker done with pair 0 may have taken pair 4 before the failure.
  for (int i = 4; i < 8; ++i) {
    EXPECT_FALSE(schedule.slot(i).rows || schedule.slot(i).failure) << i;
  }
  EXPECT_EQ(schedule.first_failure(), 1);
  try {
    std::rethrow_exception(schedule.slot(*schedule.first_failure()).failure);
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "one");
  }
}

// A parent cancelled stops the pairs in their tests and those not taken:
// the wait for one of those ends without rows.
TEST(PairSchedule, StopsOnceItsParentIsCancelled) {
  engine::CancelToken parent;
  engine::Executor executor(2);
  std::atomic<int> tests{0};
  PairSchedule schedule(0, 100, 2, &parent);
  schedule.start(executor, shared([&](int pair, int threads, const api::RunControl& control) {
                   if (++tests == 2) parent.cancel();
                   if (pair == 0 || !cancelled_soon(*control.cancel)) return rows_of(pair, threads);
                   throw api::Cancelled();
                 }));
  EXPECT_TRUE(schedule.wait_for(0).rows);
  int i = 1;
  while (i < 100 && schedule.wait_for(i).cancelled) ++i;
  ASSERT_LT(i, 100);
  EXPECT_FALSE(schedule.slot(i).resolved());
  schedule.finish();
  EXPECT_LT(tests.load(), 100);
  EXPECT_FALSE(schedule.first_failure());
}

// Pairs handed elsewhere are never taken by a worker, and their outcomes
// put back resolve their slots; a failure put back cancels the rest.
TEST(PairSchedule, PairsTakenElsewhereComeBackThroughPut) {
  engine::Executor executor(1);
  PairSchedule schedule(0, 6, 1, nullptr);
  const std::optional<int> a = schedule.take(), b = schedule.take();
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  std::atomic<int> tests{0};
  schedule.start(executor, shared([&](int pair, int threads, const api::RunControl&) {
                   EXPECT_GE(pair, 2);
                   ++tests;
                   return rows_of(pair, threads);
                 }));
  EXPECT_FALSE(schedule.settled(0));
  PairSlot tested;
  tested.rows = rows_of(0, 7);
  schedule.put(0, std::move(tested));
  EXPECT_TRUE(schedule.settled(0));
  EXPECT_EQ(schedule.slot(0).rows->rows[0].first, 7);
  for (int i = 2; i < 6; ++i) ASSERT_TRUE(schedule.wait_for(i).rows);
  EXPECT_FALSE(schedule.take());
  EXPECT_EQ(tests.load(), 4);
  PairSlot failed;
  failed.failure = std::make_exception_ptr(std::runtime_error("elsewhere"));
  schedule.put(1, std::move(failed));
  EXPECT_TRUE(schedule.cancelled());
  EXPECT_EQ(schedule.first_failure(), 1);
}

}  // namespace
}  // namespace pairs
