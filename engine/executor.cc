// The executor's threads and their lending.
#include "engine/executor.h"

#include <algorithm>
#include <system_error>

namespace engine {

// Keeps a fixed set of threads asleep on their slots and lends them to borrowers' loops. lend
// marks idle slots and wakes their threads, serve runs the loop with the mutex released and then
// marks the slot idle, and take_back waits for that mark. The constructor calls stop itself on
// failure, because no destructor runs for an object whose constructor throws.
Executor::Executor(int threads) : slots_(static_cast<std::size_t>(threads)) {
  threads_.reserve(slots_.size());
  for (Slot& slot : slots_) {
    try {
      threads_.emplace_back([this, &slot] { serve(slot); });
    } catch (const std::system_error& error) {
      stop();
      throw ThreadStartError(static_cast<int>(threads_.size()) + 1, threads,
                             error.code().message());
    }
  }
}

Executor::~Executor() { stop(); }

void Executor::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  for (Slot& slot : slots_) slot.lent.notify_one();
  for (std::thread& t : threads_) t.join();
}

// One thread's life: asleep while idle, the borrower's loop while lent.
void Executor::serve(Slot& slot) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    slot.lent.wait(lock, [&] { return stopping_ || slot.loop != nullptr; });
    // A slot that is still lent runs its loop even while stopping; the thread ends only when it
    // has none.
    if (slot.loop == nullptr) return;
    const Loop& loop = *slot.loop;
    const int worker = slot.worker;
    lock.unlock();
    loop(worker);
    lock.lock();
    // Cleared only after the loop has returned, since take_back lets the borrower destroy it from
    // then on.
    slot.loop = nullptr;
    returned_.notify_all();
  }
}

int Executor::lend(const Loop& loop, int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  int lent = 0;
  for (Slot& slot : slots_) {
    if (lent >= count) break;
    if (slot.loop != nullptr) continue;
    slot.loop = &loop;
    slot.worker = ++lent;
    slot.lent.notify_one();
  }
  return lent;
}

void Executor::take_back(const Loop& loop) {
  std::unique_lock<std::mutex> lock(mutex_);
  returned_.wait(lock, [&] {
    return std::none_of(slots_.begin(), slots_.end(),
                        [&](const Slot& slot) { return slot.loop == &loop; });
  });
}

}  // namespace engine
