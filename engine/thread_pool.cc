// The thread pool.
#include "engine/thread_pool.h"

#include <sched.h>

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
  }
  task_queued_.notify_one();
}

bool ThreadPool::pop(int& task) {
  if (queued_ == 0) return false;
  task = ring_[head_];
  head_ = (head_ + 1) % ring_.size();
  --queued_;
  ++running_;
  return true;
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
    int task;
    long wakes;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      wakes = wakes_;
      if (!pop(task)) task = -1;
    }
    if (task >= 0) {
      run(worker, task);
    } else if (!idle_(worker)) {
      std::unique_lock<std::mutex> lock(mutex_);
      task_queued_.wait(lock, [&] { return stopping_ || queued_ > 0 || wakes_ != wakes; });
    }
  }
}

void ThreadPool::help() {
  int task;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pop(task)) task = -1;
  }
  if (task >= 0) {
    run(0, task);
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
