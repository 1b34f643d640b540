// The pairs of a run tested at once on an executor's threads, and taken
// back one at a time in the pairs' order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/causality_run.h"
#include "engine/cancel_token.h"
#include "engine/executor.h"
#include "pairs/pair_test.h"

namespace pairs {

// One pair between its test and its place in the pairs' order: its rows (and
// the text made of them), what its test threw, or, once the schedule was
// cancelled, neither.
struct PairSlot {
  std::optional<PairRows> rows;
  std::string block;
  std::exception_ptr failure;
  bool cancelled = false;
  bool resolved() const { return rows || failure || cancelled; }
};

// Workers take the next pairs not taken, a few at a time while many are
// left. A pair takes one thread while the pairs left outnumber the CPUs,
// and an equal share of them once they do not, borrowing those idle. The
// first failure cancels the rest. The caller's thread waits for the pairs
// one at a time in their order.
class PairSchedule {
 public:
  // Pair `pair`'s rows on `threads` threads, under `control` (the
  // schedule's cancel token and executor).
  using PairTest = std::function<PairRows(int pair, int threads, const api::RunControl& control)>;
  // A worker's own test, made on its thread before its first pair, so that
  // its workspaces are made once and are its alone.
  using WorkerTest = std::function<PairTest()>;
  // What a worker makes of a pair's rows beside them (a journal's text of
  // them), so that the caller's thread need not.
  using PairText = std::function<std::string(int pair, const PairRows& rows)>;

  // Pairs `first` .. `total` - 1 on `cpus` CPUs; cancelled too once `parent`
  // (when given) is.
  PairSchedule(int first, int total, int cpus, const engine::CancelToken* parent);
  // Cancels the pairs not tested yet and takes the workers back.
  ~PairSchedule();
  PairSchedule(const PairSchedule&) = delete;
  PairSchedule& operator=(const PairSchedule&) = delete;

  // Lends up to one worker a pair left to `executor` (of `cpus` threads,
  // which the pairs' tests borrow from too), each testing with
  // `worker_test()`'s test and, when given, making `text` of each pair's
  // rows into its slot's block. The executor must outlive the schedule.
  void start(engine::Executor& executor, WorkerTest worker_test, PairText text = nullptr);

  // Pair i's slot once it is resolved, or once the schedule is cancelled
  // and no worker took it. The caller's thread looks every millisecond, and
  // is woken only for a pair that took longer: waking it for each of
  // thousands of pairs that take microseconds would cost more than their
  // tests. A signal wakes no one, so the parent token is looked at then too.
  PairSlot& wait_for(int i);

  // Whether pair i is resolved, or the schedule is cancelled and no worker
  // holds pair i; pair i's slot.
  bool settled(int i);
  PairSlot& slot(int i) { return slots_[static_cast<std::size_t>(i)]; }

  // The next pair no worker took, for the caller to have tested elsewhere,
  // or none once every pair is taken or the schedule is cancelled.
  std::optional<int> take();
  // Pair `pair`'s outcome, tested elsewhere; a failure cancels the rest.
  void put(int pair, PairSlot outcome);

  // Stops the workers after the pairs they are testing (whose tests look
  // at the token), and waits for them to return.
  void finish();
  void cancel() { stop_.cancel(); }
  bool cancelled() const { return stop_.cancelled(); }

  // The first pair in order whose test failed, when one did.
  std::optional<int> first_failure() const;

 private:
  void work(const WorkerTest& worker_test, const PairText& text);
  PairSlot tested(const PairTest& test, int pair, const PairText& text);
  void resolve(int pair, PairSlot outcome, bool slow);
  bool finished(int pair) const { return finished_[static_cast<std::size_t>(pair)].load(); }

  const int total_;
  const int cpus_;
  engine::Executor* executor_ = nullptr;
  engine::Executor::Loop loop_;  // the workers', while lent
  // A slot is written by the one worker that took its pair (or by the
  // caller, for a pair taken elsewhere) and read once its flag is set: the
  // thousands of pairs a screen finishes each millisecond take no lock.
  std::vector<PairSlot> slots_;
  std::unique_ptr<std::atomic<bool>[]> finished_;
  std::vector<char> taken_elsewhere_;  // the caller's alone
  std::mutex mutex_;                   // next_, and the waiting caller's wake-up
  std::condition_variable ready_;
  int next_;
  std::atomic<int> awaited_{-1};  // the pair the caller's thread waits for
  // Cancelled by a failed pair, the parent, or the end of the schedule.
  engine::CancelToken stop_;
};

}  // namespace pairs
