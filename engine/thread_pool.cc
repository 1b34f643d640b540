// The thread pool.
#include "engine/thread_pool.h"

#include <sched.h>

#include <stdexcept>

namespace engine {

void ThreadPool::Queue::push(int task) {
  if (size >= ring.size()) throw std::logic_error("thread pool queue is full");
  ring[(head + size) % ring.size()] = task;
  ++size;
}

int ThreadPool::Queue::pop() {
  const int task = ring[head];
  head = (head + 1) % ring.size();
  --size;
  return task;
}

ThreadPool::ThreadPool(int threads, int capacity, int urgent_capacity, TaskRoutine routine)
    : routine_(std::move(routine)), queue_(capacity), urgent_(urgent_capacity) {
  for (int w = 1; w < threads; ++w) workers_.emplace_back([this, w] { work(w); });
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  task_queued_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void ThreadPool::submit(int task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push(task);
  }
  task_queued_.notify_one();
}

void ThreadPool::submit_urgent(int task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    urgent_.push(task);
  }
  task_queued_.notify_one();
  task_ended_.notify_all();
}

bool ThreadPool::pop(int& task) {
  if (urgent_.size > 0) {
    task = urgent_.pop();
  } else if (queue_.size > 0) {
    task = queue_.pop();
  } else {
    return false;
  }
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
    {
      std::unique_lock<std::mutex> lock(mutex_);
      task_queued_.wait(lock, [this] { return stopping_ || queue_.size + urgent_.size > 0; });
      if (!pop(task)) return;
    }
    run(worker, task);
  }
}

void ThreadPool::help() {
  int task;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!pop(task)) {
      if (running_ > 0) task_ended_.wait(lock);
      return;
    }
  }
  run(0, task);
}

void ThreadPool::help_urgent_until(int worker, const std::function<bool()>& done) {
  for (;;) {
    int task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      task_ended_.wait(lock, [&] { return done() || urgent_.size > 0; });
      if (done()) return;
      task = urgent_.pop();
      ++running_;
    }
    run(worker, task);
  }
}

int ThreadPool::idle_threads() {
  std::lock_guard<std::mutex> lock(mutex_);
  return threads() - running_ - static_cast<int>(queue_.size + urgent_.size);
}

void ThreadPool::drain() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queue_.size + urgent_.size == 0 && running_ == 0) return;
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
