// A pool of threads started once, taking numbered tasks from one queue in the order given.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// threads - 1 threads are started with the pool; the calling thread is
// worker 0 and runs tasks only in help(). A task is a number handed to the
// pool's one task routine together with the number of the worker that runs
// it, so that each worker can keep storage of its own. The queue is a ring
// of fixed capacity: submitting allocates nothing.
class ThreadPool {
 public:
  using TaskRoutine = std::function<void(int worker, int task)>;

  ThreadPool(int threads, int capacity, int urgent_capacity, TaskRoutine routine);
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  int threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Queues a task; at most `capacity` may wait at once.
  void submit(int task);
  // Queues a task ahead of every ordinary one, such as a share of a task
  // that is already running; at most `urgent_capacity` may wait at once.
  void submit_urgent(int task);

  // On the calling thread: runs one queued task if there is one, otherwise
  // waits until a running task ends. Returns at once when nothing is queued
  // or running.
  void help();
  // From within a running task (worker is the caller's own number), until
  // `done` holds: runs urgent tasks, or waits for a task to end. A task
  // waiting for its shares runs shares of any task meanwhile, never a whole
  // task. `done` is tested under the pool's lock, so an end is never missed.
  void help_urgent_until(int worker, const std::function<bool()>& done);

  // Threads neither running nor about to run a task.
  int idle_threads();

  // Waits until every queued task has ended, running queued ones meanwhile.
  void drain();

 private:
  void work(int worker);
  bool pop(int& task);  // with mutex_ held, urgent tasks first
  void run(int worker, int task);

  // A fixed ring of waiting tasks.
  struct Queue {
    explicit Queue(int capacity) : ring(static_cast<std::size_t>(capacity)) {}
    void push(int task);
    int pop();
    std::vector<int> ring;
    std::size_t head = 0;
    std::size_t size = 0;
  };

  TaskRoutine routine_;
  Queue queue_;
  Queue urgent_;
  int running_ = 0;
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable task_queued_;
  std::condition_variable task_ended_;
  std::vector<std::thread> workers_;
};

// The number of CPUs the process may run on (its affinity mask), at least 1.
int available_cpus();

}  // namespace engine
