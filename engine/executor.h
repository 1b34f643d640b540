// Threads started once, which thread pools borrow for as long as they live.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/thread_pool.h"

namespace engine {

// `threads` threads (>= 0) started with the executor, each asleep until a
// pool borrows it. Starting threads costs more than a small test, so that
// many pools, one after another or several at once, each with a thread
// budget of its own, take the executor's idle threads instead of starting
// their own (ThreadPool's executor constructor) and hand them back, idle,
// when they are destroyed.
//
// Every pool made on an executor must be destroyed before the executor: its
// destructor stops and joins the threads, and a thread still lent would be
// left running a loop that never returns.
//
// When a thread cannot start, the constructor stops and joins the threads it
// started and throws ThreadStartError: a std::thread left joinable would end
// the process.
class Executor {
 public:
  // A borrower's loop, run on a lent thread with its worker number; it
  // returns once the borrower stops it.
  using Loop = std::function<void(int worker)>;

  explicit Executor(int threads);
  ~Executor();
  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;

  int threads() const { return static_cast<int>(threads_.size()); }

  // Runs `loop` on up to `count` of the threads idle now, as workers 1 .. m,
  // and returns m; waits for none. `loop` must live until take_back(loop)
  // has returned.
  int lend(const Loop& loop, int count);

  // Waits until every thread lent to `loop` has returned from it; they are
  // then idle, to be lent again.
  void take_back(const Loop& loop);

 private:
  struct Slot {
    const Loop* loop = nullptr;  // null while the thread is idle
    int worker = 0;
    std::condition_variable lent;
  };

  void serve(Slot& slot);
  void stop();

  std::mutex mutex_;  // every slot, and stopping_
  bool stopping_ = false;
  std::vector<Slot> slots_;
  std::condition_variable returned_;
  std::vector<std::thread> threads_;
};

}  // namespace engine
