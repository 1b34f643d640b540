// The thread pool.
#include "engine/thread_pool.h"

#include <sched.h>

#include <chrono>
#include <string>
#include <system_error>

#include "engine/executor.h"

namespace engine {

ThreadPool::ThreadPool(int threads, int capacity, TaskRoutine routine, IdleRoutine idle)
    : routine_(std::move(routine)),
      idle_(std::move(idle)),
      ring_(static_cast<std::size_t>(capacity)) {
  start_workers(threads);
}

// The calling thread's pool, given the executor's threads.
ThreadPool::ThreadPool(Executor& executor, int threads, int capacity, TaskRoutine routine,
                       IdleRoutine idle)
    : ThreadPool(1, capacity, std::move(routine), std::move(idle)) {
  executor_ = &executor;
  borrowed_ = executor.lend(loop_, threads - 1);
}

ThreadPool::~ThreadPool() { stop_workers(); }

void ThreadPool::start_workers(int threads) {
  workers_.reserve(static_cast<std::size_t>(threads > 1 ? threads - 1 : 0));
  for (int w = 1; w < threads; ++w) {
    try {
      workers_.emplace_back([this, w] { work(w); });
    } catch (const std::system_error& error) {
      stop_workers();
      throw ThreadStartError(w + 1, threads, error.code().message());
    }
  }
}

void ThreadPool::stop_workers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  task_queued_.notify_all();
  for (std::thread& t : workers_) t.join();
  if (executor_ != nullptr) executor_->take_back(loop_);
}

ThreadStartError::ThreadStartError(int thread, int threads, const std::string& reason)
    : std::runtime_error("cannot start thread " + std::to_string(thread) + " of " +
                         std::to_string(threads) + " (" + reason + ")"),
      thread_(thread),
      threads_(threads),
      reason_(reason) {}

void ThreadPool::submit(int task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (queued_ >= ring_.size()) {
      throw std::logic_error("thread pool queue is full");
    }
    ring_[(head_ + queued_) % ring_.size()] = task;
    ++queued_;
    unclaimed_.fetch_add(1, std::memory_order_release);
  }
  task_queued_.notify_one();
}

// A thread takes a task in two steps: it claims one of the queued tasks
// without the lock, so that threads that find none never queue up on it,
// and then takes the task at the head under the lock, which is there since
// no more are claimed than are queued.
bool ThreadPool::claim() {
  std::size_t unclaimed = unclaimed_.load(std::memory_order_acquire);
  while (unclaimed > 0) {
    if (unclaimed_.compare_exchange_weak(unclaimed, unclaimed - 1, std::memory_order_acquire)) {
      return true;
    }
  }
  return false;
}

int ThreadPool::take_claimed() {
  std::lock_guard<std::mutex> lock(mutex_);
  const int task = ring_[head_];
  head_ = (head_ + 1) % ring_.size();
  --queued_;
  ++running_;
  return task;
}

// A worker that finds nothing to do watches the queue for a moment before
// it sleeps: the calling thread hands out the next task within microseconds
// when it keeps up, and a sleep and a wake cost more than that. False when
// the moment passed or the idle routine has something new.
bool ThreadPool::claim_soon(long wakes) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (claim()) return true;
      if (wakes_.load(std::memory_order_relaxed) != wakes) return false;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    if (std::chrono::steady_clock::now() >= until) return false;
  }
}

void ThreadPool::run(int worker, int task) {
  routine_(worker, task);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    --running_;
  }
  task_ended_.notify_all();
}

void ThreadPool::work(int worker) {
  for (;;) {
    if (stopping_.load(std::memory_order_acquire)) return;
    const long wakes = wakes_.load(std::memory_order_acquire);
    if (claim()) {
      run(worker, take_claimed());
    } else if (!idle_(worker)) {
      if (claim_soon(wakes)) {
        run(worker, take_claimed());
        continue;
      }
      std::unique_lock<std::mutex> lock(mutex_);
      task_queued_.wait(lock, [&] {
        return stopping_.load(std::memory_order_relaxed) ||
               unclaimed_.load(std::memory_order_relaxed) > 0 ||
               wakes_.load(std::memory_order_relaxed) != wakes;
      });
    }
  }
}

void ThreadPool::help() {
  if (claim()) {
    run(0, take_claimed());
    return;
  }
  if (idle_(0)) return;
  std::unique_lock<std::mutex> lock(mutex_);
  if (queued_ == 0 && running_ > 0) task_ended_.wait(lock);
}

void ThreadPool::wake_idle() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++wakes_;
  }
  task_queued_.notify_all();
}

void ThreadPool::drain() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queued_ == 0 && running_ == 0) return;
    }
    help();
  }
}

int available_cpus() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? count : 1;
}

}  // namespace engine
