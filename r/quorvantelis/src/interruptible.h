// A test run on a worker thread that R's interrupt stops.
#pragma once

#include <Rcpp.h>

#include <chrono>
#include <future>

#include "engine/cancel_token.h"

namespace quorvantelis_r {

// How often the waiting session looks for an interrupt (Ctrl-C, the stop
// button): often enough to feel immediate, rarely enough to cost nothing.
inline constexpr std::chrono::milliseconds kInterruptLook(50);

// Whether the user has asked R to stop. R_CheckUserInterrupt jumps out of
// the calling frame when an interrupt is pending; run at top level, the jump
// ends only that call, so the worker can be stopped before R unwinds.
inline bool interrupt_pending() {
  return R_ToplevelExec([](void*) { R_CheckUserInterrupt(); }, nullptr) == FALSE;
}

// `work(cancel)` on a thread of its own while R's thread, the only one that
// may touch R, waits for it and looks for interrupts: an interrupt cancels
// the work, and once the work has stopped the interrupt is passed on to R.
// The work's own exception, such as a user's mistake, is rethrown here.
template <class Work>
auto interruptible(Work work) -> decltype(work(nullptr)) {
  engine::CancelToken cancel;
  auto done = std::async(std::launch::async, [&] { return work(&cancel); });
  while (done.wait_for(kInterruptLook) != std::future_status::ready) {
    if (interrupt_pending()) {
      cancel.cancel();
      done.wait();
      throw Rcpp::internal::InterruptedException();
    }
  }
  return done.get();
}

}  // namespace quorvantelis_r
