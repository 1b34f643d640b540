// The pairs tested at once, and waited for in their order.
#include "pairs/pair_schedule.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace pairs {
namespace {

// The most pairs a worker takes at once.
constexpr int kMostAtOnce = 16;
// How often the waiting thread looks for pairs finished.
constexpr std::chrono::milliseconds kLookEvery{1};

}  // namespace

PairSchedule::PairSchedule(int first, int total, int cpus, const engine::CancelToken* parent)
    : total_(total),
      cpus_(cpus),
      slots_(static_cast<std::size_t>(total)),
      finished_(std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(total))),
      taken_elsewhere_(static_cast<std::size_t>(total), 0),
      next_(first),
      stop_(parent) {}

PairSchedule::~PairSchedule() { finish(); }

void PairSchedule::start(engine::Executor& executor, WorkerTest worker_test, PairText text) {
  executor_ = &executor;
  loop_ = [this, worker_test = std::move(worker_test), text = std::move(text)](int) {
    work(worker_test, text);
  };
  int left;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    left = total_ - next_;
  }
  executor.lend(loop_, std::max(1, std::min(cpus_, left)));
}

void PairSchedule::finish() {
  stop_.cancel();
  if (executor_ == nullptr) return;
  executor_->take_back(loop_);
  executor_ = nullptr;
}

PairSlot& PairSchedule::wait_for(int i) {
  PairSlot& slot = slots_[static_cast<std::size_t>(i)];
  if (finished(i)) return slot;
  std::unique_lock<std::mutex> lock(mutex_);
  awaited_.store(i);
  while (!ready_.wait_for(lock, kLookEvery,
                          [&] { return finished(i) || (stop_.cancelled() && i >= next_); })) {
  }
  return slot;
}

bool PairSchedule::settled(int i) {
  if (finished(i)) return true;
  if (!stop_.cancelled()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return i >= next_ || taken_elsewhere_[static_cast<std::size_t>(i)] != 0;
}

std::optional<int> PairSchedule::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (next_ >= total_ || stop_.cancelled()) return std::nullopt;
  taken_elsewhere_[static_cast<std::size_t>(next_)] = 1;
  return next_++;
}

void PairSchedule::put(int pair, PairSlot outcome) {
  if (outcome.failure) stop_.cancel();
  slots_[static_cast<std::size_t>(pair)] = std::move(outcome);
  finished_[static_cast<std::size_t>(pair)].store(true);
}

std::optional<int> PairSchedule::first_failure() const {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].failure) return static_cast<int>(i);
  }
  return std::nullopt;
}

// A worker: the next pairs not taken, fewer at a time as fewer are left
// (each worker keeps about eight batches of the pairs left), until none is
// or the schedule is cancelled.
void PairSchedule::work(const WorkerTest& worker_test, const PairText& text) {
  const PairTest test = worker_test();
  while (true) {
    int first, end;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (next_ >= total_ || stop_.cancelled()) return;
      first = next_;
      end = std::min(total_, first + std::clamp((total_ - first) / (8 * cpus_), 1, kMostAtOnce));
      next_ = end;
    }
    for (int i = first; i < end; ++i) {
      const auto start = std::chrono::steady_clock::now();
      PairSlot outcome = tested(test, i, text);
      resolve(i, std::move(outcome), std::chrono::steady_clock::now() - start >= kLookEvery);
    }
  }
}

PairSlot PairSchedule::tested(const PairTest& test, int pair, const PairText& text) {
  const int share = std::max(1, cpus_ / std::min(cpus_, total_ - pair));
  api::RunControl control;
  control.cancel = &stop_;
  control.executor = executor_;
  PairSlot outcome;
  try {
    outcome.rows = test(pair, share, control);
    if (text) outcome.block = text(pair, *outcome.rows);
  } catch (const api::Cancelled&) {
    outcome.cancelled = true;
  } catch (...) {
    outcome.failure = std::current_exception();
    stop_.cancel();
  }
  return outcome;
}

// The waiting thread is woken for the pair it waits for when that pair
// took long enough for it to be asleep, or did not give rows. It sets the
// pair it waits for before it looks at that pair's flag, and the worker sets
// the flag before it looks at that pair: one of them sees the other's.
void PairSchedule::resolve(int pair, PairSlot outcome, bool slow) {
  const bool rows = outcome.rows.has_value();
  slots_[static_cast<std::size_t>(pair)] = std::move(outcome);
  finished_[static_cast<std::size_t>(pair)].store(true);
  if (awaited_.load() == pair && (slow || !rows)) {
    // Under the lock, so that a caller between its look and its sleep is
    // asleep when told.
    std::lock_guard<std::mutex> lock(mutex_);
    ready_.notify_one();
  }
}

}  // namespace pairs
