// Testing blocks on a rank other than 0.
#include "cluster/peer.h"

#include <cstdlib>
#include <new>
#include <system_error>

#include "driver/exit_status.h"
#include "engine/thread_pool.h"

namespace cluster {

// Serves a rank other than 0: it takes the broadcast start, makes a block tester, then loops over
// incoming messages, finished counts and its own share of the testing. A failure does not end the
// loop. It drops the tester and reports to rank 0, after which messages are ignored until kStop
// arrives, and only then is the goodbye sent. A thread count of zero or less stands for the
// available processors.
template <numeric::RealType Real>
PeerOf<Real>::PeerOf(Channel& channel, int threads, const std::atomic<int>& stop)
    : channel_(channel), threads_(threads > 0 ? threads : engine::available_cpus()), stop_(stop) {}

template <numeric::RealType Real>
int PeerOf<Real>::serve() {
  {
    // The inner scope frees the broadcast's bytes and the start's copy of the data before the long
    // loop begins.
    std::vector<char> bytes;
    channel_.broadcast(bytes);
    Start start;
    try {
      start = read_start(bytes);
    } catch (const MessageError& error) {
      fail(driver::kClusterFailure, error.what());
    }
    // After an unreadable start, `go` is still false, so failed_ has to be tested too; otherwise
    // the rank would leave here without waiting for kStop. When there is no run, no goodbye is
    // sent.
    if (!failed_ && !start.go) return 0;
    if (!failed_) start_testing(start);
  }
  while (!stopped_) {
    // A signal ends the rank at once: it has nothing to keep.
    if (stop_.load() != 0) std::_Exit(128 + stop_.load());
    bool busy = false;
    while (channel_.receive(incoming_)) {
      handle(incoming_);
      busy = true;
    }
    // Handling a message may have failed and emptied tester_, so it is tested again here.
    if (tester_) send_counts();
    if (tester_ && !tester_->nothing_under_way()) {
      tester_->help();
    } else if (!busy) {
      // Pauses only when this round brought no message and no block is under way.
      channel_.pause();
    }
  }
  // Blocks under way when a failed run stopped are of no use now.
  tester_.reset();
  channel_.send(0, Tag::kBye, {});
  channel_.complete_sends();
  return 0;
}

template <numeric::RealType Real>
void PeerOf<Real>::start_testing(const Start& start) {
  data_ = start.data;
  largest_ = start.largest;
  try {
    // Room for a block on every thread and as many waiting, so that no
    // thread waits for rank 0's answer.
    const int capacity = 2 * threads_ + 1;
    // The capacity is announced only once the tester exists. With 4 threads it is 9.
    tester_.emplace(threads_, largest_, capacity);
    write_hello(out_, capacity);
    channel_.send(0, Tag::kHello, out_);
  } catch (const std::bad_alloc&) {
    fail(driver::kOutOfMemory, "out of memory");
  } catch (const std::system_error& error) {
    fail(driver::kOutOfMemory,
         std::string("out of memory: cannot start a thread (") + error.what() + ")");
  }
}

template <numeric::RealType Real>
void PeerOf<Real>::fail(int status, const std::string& reason) {
  // From here handle ignores everything but kStop. The tester goes before the message is built,
  // which gives back its memory first.
  failed_ = true;
  tester_.reset();
  write_failure(out_, {status, reason});
  channel_.send(0, Tag::kFailed, out_);
}

template <numeric::RealType Real>
void PeerOf<Real>::handle(const Incoming& message) {
  // Looked at before failed_, or a failed rank would never leave its loop.
  if (message.tag == Tag::kStop) {
    stopped_ = true;
    return;
  }
  if (failed_) return;
  try {
    switch (message.tag) {
      case Tag::kSample: {
        // The serial comes first; the sample replaces the one two before it.
        const long serial = MessageReader(message.bytes).get<std::int64_t>();
        read_sample(message.bytes, data_, largest_, kept_[serial % 2]);
        return;
      }
      case Tag::kWork: take_work(message); return;
      default: throw MessageError("a message of an unknown kind");
    }
  } catch (const MessageError& error) {
    fail(driver::kClusterFailure, error.what());
  } catch (const std::bad_alloc&) {
    fail(driver::kOutOfMemory, "out of memory");
  }
}

template <numeric::RealType Real>
void PeerOf<Real>::take_work(const Incoming& message) {
  const WorkOf<Real> work = read_work<Real>(message.bytes);
  const RemoteSampleOf<Real>& sample = kept_sample(work.serial);
  // Rank 0 is expected to keep within the announced capacity; a block beyond it ends this rank's
  // work through handle's catch.
  if (!tester_->has_room()) throw MessageError("a block beyond the blocks this rank holds");
  tester_->submit(sample.block, work.count, work.generators, work.serial);
}

template <numeric::RealType Real>
const RemoteSampleOf<Real>& PeerOf<Real>::kept_sample(long serial) const {
  const RemoteSampleOf<Real>& sample = kept_[serial % 2];
  // Serials 5 and 7 share slot 1, so the slot alone does not show which of them it holds.
  if (sample.block.serial != serial)
    throw MessageError("a block of a sample this rank was not sent");
  return sample;
}

template <numeric::RealType Real>
void PeerOf<Real>::send_counts() {
  tester_->take_finished([this](long serial, const engine::BlockSampleOf<Real>&, int count,
                                const engine::ExceedanceCounts& counts) {
    write_counts(out_, serial, count, counts.values());
    channel_.send(0, Tag::kCounts, out_);
  });
}

template class PeerOf<float>;
template class PeerOf<double>;

}  // namespace cluster
