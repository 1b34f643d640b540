// A request to stop a run early.
#pragma once

#include <atomic>

namespace engine {

// Any thread may cancel a run through its token, and a signal handler
// through the flag the token reads; the run's threads look at it between
// blocks of generated samples.
class CancelToken {
 public:
  CancelToken() = default;
  // A token that also reads `flag`, such as a signal handler's; the flag
  // stays the caller's and must outlive the token.
  explicit CancelToken(const std::atomic<int>& flag) : flag_(&flag) {}
  // A token that is cancelled too once `parent` (when not null) is, such as
  // a caller's token over the part of the work it started; the parent must
  // outlive the token.
  explicit CancelToken(const CancelToken* parent) : parent_(parent) {}
  CancelToken(const CancelToken&) = delete;
  CancelToken& operator=(const CancelToken&) = delete;

  void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  bool cancelled() const {
    return cancelled_.load(std::memory_order_relaxed) ||
           (flag_ != nullptr && flag_->load(std::memory_order_relaxed) != 0) ||
           (parent_ != nullptr && parent_->cancelled());
  }

 private:
  std::atomic<bool> cancelled_{false};
  const std::atomic<int>* flag_ = nullptr;
  const CancelToken* parent_ = nullptr;
};

}  // namespace engine
