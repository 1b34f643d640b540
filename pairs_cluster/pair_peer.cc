// Testing pairs on a rank other than 0.
#include "pairs_cluster/pair_peer.h"

#include <cstdlib>
#include <new>
#include <system_error>

#include "api/causality_run.h"
#include "driver/exit_status.h"
#include "engine/executor.h"
#include "engine/thread_pool.h"
#include "pairs_cluster/pair_messages.h"
#include "prepare/prepared_series.h"

namespace pairs_cluster {

// Tests pairs for rank 0 on this rank's threads while the main thread does all the messaging.
// serve() rebuilds the options and the panel from the broadcast start, then start_testing() lends
// the threads and loops over messages. Pairs go from handle() through `waiting_` to test_pairs(),
// and outcomes come back through `finished_` to send_outcomes(); `mutex_` guards both queues. A
// failure of the rank sets `failed_`, after which it only waits for the stop.
PairPeer::PairPeer(cluster::Channel& channel, const std::atomic<int>& stop)
    : channel_(channel), stop_(stop) {}

int PairPeer::serve() {
  std::vector<char> bytes;
  channel_.broadcast(bytes);
  PairsStart start;
  try {
    start = read_pairs_start(bytes);
    // Rank 0 has no run and awaits no goodbye, so the rank leaves without sending anything.
    if (!start.go) return 0;
    std::vector<const char*> argv;
    for (const std::string& a : start.arguments) argv.push_back(a.c_str());
    options_ = pairs::parse_command_line(static_cast<int>(argv.size()), argv.data());
    // Made from rank 0's own arguments and table by the function that lists the pairs, so that an
    // index sent by rank 0 means the same pair here.
    series_ = pairs::panel_series(start.table, options_);
    table_ = prepare::prepared_series(start.table, pairs::read_columns(series_), options_);
    panel_.emplace(table_, series_.date_column, pairs::read_columns(series_));
  } catch (...) {
    const pairs::PairFailure f = pairs::failure_status(std::current_exception());
    fail(f.status, "cannot take rank 0's start: " + f.message);
  }
  start_testing();
  return 0;
}

void PairPeer::start_testing() {
  threads_ = options_.threads > 0 ? options_.threads : engine::available_cpus();
  std::optional<engine::Executor> executor;
  try {
    // After a failed start there may be no panel, so no thread is started and test_pairs() does
    // not run.
    if (!failed_) executor.emplace(threads_);
  } catch (const engine::ThreadStartError& error) {
    fail(driver::kOutOfMemory,
         std::string("out of memory: cannot start a thread (") + error.what() + ")");
  }
  const engine::Executor::Loop loop = [&](int) { test_pairs(); };
  if (executor) executor->lend(loop, threads_);
  // A failed rank sends no hello, so its capacity at rank 0 stays 0 and it is sent no pairs. With
  // 8 threads the hello says 16: 8 pairs under test and 8 waiting.
  if (!failed_) {
    // A pair for every thread and as many waiting, so that no thread waits
    // for rank 0's answer.
    cluster::write_hello(out_, 2 * threads_);
    channel_.send(0, cluster::Tag::kHello, out_);
  }
  while (!stopped_) {
    // A signal ends the rank at once: it has nothing to keep.
    if (stop_.load() != 0) std::_Exit(128 + stop_.load());
    bool busy = false;
    while (channel_.receive(incoming_)) {
      handle(incoming_);
      busy = true;
    }
    // Outcomes are sent on every turn, and the pause comes only when no message arrived and no
    // outcome was ready.
    if (!send_outcomes() && !busy) channel_.pause();
  }
  cancel_.cancel();
  arrived_.notify_all();
  if (executor) executor->take_back(loop);
  channel_.send(0, cluster::Tag::kBye, {});
  channel_.complete_sends();
}

// A thread: the next pair sent, until the rank's part ends.
void PairPeer::test_pairs() {
  try {
    // Each thread has its own tester, kept for all the pairs it takes. It is built inside the
    // outer try, so running out of memory here is told as the rank's failure.
    pairs::PairTester tester(*panel_, options_, pairs::pair_columns(options_));
    api::RunControl control;
    control.cancel = &cancel_;
    for (;;) {
      pairs::RemoteOutcome outcome;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait(lock, [&] { return cancel_.cancelled() || !waiting_.empty(); });
        // Looked at before the queue, so pairs still waiting at the end are dropped.
        if (cancel_.cancelled()) return;
        outcome.pair = waiting_.front();
        waiting_.pop_front();
      }
      // handle() has checked the index against `series_.pairs` before queueing it.
      const pairs::Pair& pair = series_.pairs[static_cast<std::size_t>(outcome.pair)];
      try {
        outcome.rows = tester.test(series_.names[static_cast<std::size_t>(pair.dependent)],
                                   series_.names[static_cast<std::size_t>(pair.cause)], 1, control);
      } catch (const api::Cancelled&) {
        return;
      } catch (...) {
        // Concerns this pair alone: the thread goes on to the next one, and rank 0 decides what
        // the failure means for the run.
        outcome.failure = pairs::failure_status(std::current_exception());
      }
      std::lock_guard<std::mutex> lock(mutex_);
      finished_.push_back(std::move(outcome));
    }
  } catch (const std::bad_alloc&) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Pair -1 marks a failure of the thread itself. The thread only queues it, since the main
    // thread does the sending, and send_outcomes() turns it into fail().
    finished_.push_back({-1, {}, pairs::PairFailure{driver::kOutOfMemory, "out of memory"}});
  }
}

bool PairPeer::send_outcomes() {
  std::vector<pairs::RemoteOutcome> finished;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Takes the whole batch in one swap, so that the threads are not held up by the lock while the
    // messages are packed and sent.
    finished.swap(finished_);
  }
  for (const pairs::RemoteOutcome& outcome : finished) {
    if (failed_) break;
    // Tested before `failure`, which is set for pair -1 too; the other order would send rank 0 a
    // pair it never handed out.
    if (outcome.pair < 0) {
      fail(outcome.failure->status, outcome.failure->message);
    } else if (outcome.failure) {
      write_pair_failure(out_, outcome.pair, *outcome.failure);
      channel_.send(0, cluster::Tag::kPairFailed, out_);
    } else {
      write_pair_rows(out_, outcome.pair, outcome.rows);
      channel_.send(0, cluster::Tag::kPairRows, out_);
    }
  }
  return !finished.empty();
}

void PairPeer::fail(int status, const std::string& reason) {
  // Each caller passes over its work once this is set, so rank 0 gets one failure from a rank. The
  // loop in start_testing() goes on until the stop comes.
  failed_ = true;
  cancel_.cancel();
  arrived_.notify_all();
  cluster::write_failure(out_, {status, reason});
  channel_.send(0, cluster::Tag::kFailed, out_);
}

void PairPeer::handle(const cluster::Incoming& message) {
  // Comes before the test of `failed_`, since a failed rank must still take the stop or its loop
  // would not end.
  if (message.tag == cluster::Tag::kStop) {
    stopped_ = true;
    return;
  }
  // Pairs that rank 0 sent before it learned of the failure are dropped here.
  if (failed_) return;
  try {
    if (message.tag != cluster::Tag::kPair)
      throw cluster::MessageError("a message of an unknown kind");
    const int pair = read_pair(message.bytes);
    // Four series make 12 ordered pairs, so 0 to 11 pass and 12 is refused.
    if (pair < 0 || pair >= static_cast<int>(series_.pairs.size())) {
      throw cluster::MessageError("a pair the panel does not have");
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting_.push_back(pair);
    }
    arrived_.notify_one();
  } catch (const cluster::MessageError& error) {
    fail(driver::kClusterFailure, error.what());
  }
}

}  // namespace pairs_cluster
