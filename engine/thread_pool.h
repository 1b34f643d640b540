// A pool of threads started once, taking numbered tasks from one queue in the order given.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace engine {

class Executor;

// threads - 1 threads are started with the pool, or borrowed from an
// executor for its lifetime; the calling thread is worker 0 and runs tasks
// only in help(). A task is a number handed to the pool's one task routine
// together with the number of the worker that runs it, so that each worker
// can keep storage of its own. The queue is a ring of fixed capacity:
// submitting allocates nothing. A thread that finds the queue empty calls
// the idle routine, which may lend a hand to a running task; it returns
// whether it found anything to do.
//
// When a thread cannot start, the constructor stops and joins the threads it
// started and throws ThreadStartError: a std::thread left joinable would end
// the process.
class ThreadPool {
 public:
  using TaskRoutine = std::function<void(int worker, int task)>;
  using IdleRoutine = std::function<bool(int worker)>;

  ThreadPool(int threads, int capacity, TaskRoutine routine, IdleRoutine idle);
  // On up to threads - 1 of the executor's threads idle now: fewer, or none,
  // when fewer are idle, for waiting for them would stall this caller behind
  // other pools; threads() tells how many. The executor must outlive the pool.
  ThreadPool(Executor& executor, int threads, int capacity, TaskRoutine routine, IdleRoutine idle);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int threads() const { return 1 + static_cast<int>(workers_.size()) + borrowed_; }

  // Queues a task; at most `capacity` may wait at once.
  void submit(int task);

  // On the calling thread: runs one queued task if there is one, otherwise
  // waits until a running task ends. Returns at once when nothing is queued
  // or running.
  void help();

  // Waits until every queued task has ended, running queued ones meanwhile.
  void drain();

  // Wakes the idle threads to call the idle routine again.
  void wake_idle();

 private:
  void start_workers(int threads);
  void stop_workers();
  void work(int worker);
  bool claim();
  int take_claimed();
  bool claim_soon(long wakes);
  void run(int worker, int task);

  TaskRoutine routine_;
  IdleRoutine idle_;
  // Written under mutex_, so that a sleeping worker misses no change, and
  // read without it by the workers that watch for work.
  std::atomic<long> wakes_{0};
  std::vector<int> ring_;
  std::size_t head_ = 0;
  std::size_t queued_ = 0;
  std::atomic<std::size_t> unclaimed_{0};  // queued tasks no thread has claimed
  int running_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable task_queued_;
  std::condition_variable task_ended_;
  std::vector<std::thread> workers_;
  Executor* executor_ = nullptr;
  int borrowed_ = 0;
  // What the borrowed threads run, and by which the executor knows them.
  std::function<void(int worker)> loop_ = [this](int worker) { work(worker); };
};

// A thread of the pool that the system would not start, with its number and
// the system's reason.
class ThreadStartError : public std::runtime_error {
 public:
  ThreadStartError(int thread, int threads, const std::string& reason);

  // The same failure told of a count that has `more` threads before these.
  ThreadStartError counted_after(int more) const {
    return ThreadStartError(thread_ + more, threads_ + more, reason_);
  }

 private:
  int thread_;
  int threads_;
  std::string reason_;
};

// The number of CPUs the process may run on (its affinity mask), at least 1.
int available_cpus();

}  // namespace engine
