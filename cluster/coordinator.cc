// Handing blocks of generated samples to the other ranks and adding up what comes back.
#include "cluster/coordinator.h"

#include <string>

#include "cluster/stop_ranks.h"
#include "driver/exit_status.h"
#include "engine/sample_runner.h"

namespace cluster {
namespace {

// Keeps rank 0's account of the blocks the other ranks hold. After connect has broadcast the
// start, a rank's hello sets its capacity, sending a block raises its outstanding number, and
// returned counts lower it and go on to the caller's callback. Samples are tracked by serial % 2,
// both for what each rank keeps and for the size its counts must have. A message that does not fit
// this account stops the run with an error naming the sender, and finish must come last.
driver::RunStopped broken(int from, const std::string& what) {
  return {driver::kClusterFailure, "rank " + std::to_string(from) + ": " + what};
}

}  // namespace

Coordinator::Coordinator(Channel& channel, numeric::Precision precision,
                         const std::atomic<int>& stop)
    : channel_(channel),
      precision_(precision),
      stop_(stop),
      ranks_(static_cast<std::size_t>(channel.size())),
      tallies_(static_cast<std::size_t>(channel.size())) {}

engine::RunRemoteTesters Coordinator::connect(const files::SampleData& data,
                                              engine::DesignSize largest) {
  write_start(out_, &data, largest);
  channel_.broadcast(out_);
  // Tells finish that the start has been broadcast, so that it stops the ranks instead of
  // broadcasting a start without data.
  connected_ = true;
  if (channel_.size() == 1) return nullptr;
  if (precision_ == numeric::Precision::kSingle) {
    return static_cast<engine::RemoteTestersOf<float>*>(this);
  }
  return static_cast<engine::RemoteTestersOf<double>*>(this);
}

Coordinator::Rank& Coordinator::rank_of(int from) {
  if (from < 1 || from >= channel_.size()) throw broken(from, "a message from no rank of the run");
  return ranks_[static_cast<std::size_t>(from)];
}

int Coordinator::room() {
  int room = 0;
  // A rank that has not said hello adds 0, as does the unused entry of rank 0.
  for (const Rank& r : ranks_) room += r.capacity - r.outstanding;
  return room;
}

void Coordinator::send(const engine::RemoteBlockOf<float>& block) { send_block(block); }

void Coordinator::send(const engine::RemoteBlockOf<double>& block) { send_block(block); }

template <numeric::RealType Real>
void Coordinator::send_block(const engine::RemoteBlockOf<Real>& block) {
  // The rank with the most room, so that blocks spread over idle ranks.
  int to = 1;
  // With rooms of 1 and 3 on ranks 1 and 2, rank 2 is chosen; a tie keeps the lower rank. Room is
  // not checked here, so the caller must have found some through room() first.
  for (int r = 2; r < channel_.size(); ++r) {
    const Rank& a = ranks_[static_cast<std::size_t>(r)];
    const Rank& b = ranks_[static_cast<std::size_t>(to)];
    if (a.capacity - a.outstanding > b.capacity - b.outstanding) to = r;
  }
  Rank& rank = ranks_[static_cast<std::size_t>(to)];
  // The sample must be sent before the work is written, because both are built in out_.
  if (rank.kept[block.serial % 2] != block.serial) send_sample(to, block);
  write_work(out_, block);
  channel_.send(to, Tag::kWork, out_);
  ++rank.outstanding;
}

template <numeric::RealType Real>
void Coordinator::send_sample(int to, const engine::RemoteBlockOf<Real>& block) {
  ranks_[static_cast<std::size_t>(to)].kept[block.serial % 2] = block.serial;
  Expected& e = expected_[block.serial % 2];
  // The first rank to get a sample sets the expected size for all. Serial 7 takes slot 1 from
  // serial 5, after which counts for 5 would be refused.
  if (e.serial != block.serial) {
    e.serial = block.serial;
    e.counts = static_cast<std::size_t>(engine::split_entry(block.test->settings.taumax) + 1);
  }
  write_sample(out_, block);
  channel_.send(to, Tag::kSample, out_);
}

void Coordinator::receive(const Take& take) {
  while (channel_.receive(incoming_)) handle(incoming_, take);
}

void Coordinator::wait() { channel_.pause(); }

void Coordinator::handle(const Incoming& message, const Take& take) {
  Rank& rank = rank_of(message.from);
  try {
    switch (message.tag) {
      case Tag::kHello: rank.capacity = read_hello(message.bytes); return;
      case Tag::kCounts: take_counts(message, take); return;
      case Tag::kFailed: {
        const Failure failure = read_failure(message.bytes);
        throw driver::RunStopped{failure.status,
                                 "rank " + std::to_string(message.from) + ": " + failure.reason};
      }
      // A goodbye comes only once the ranks are told to stop.
      case Tag::kBye: return;
      default: throw broken(message.from, "a message of an unknown kind");
    }
  } catch (const MessageError& error) {
    throw broken(message.from, error.what());
  }
}

void Coordinator::take_counts(const Incoming& message, const Take& take) {
  read_counts(message.bytes, counts_);
  const Expected& e = expected_[counts_.serial % 2];
  Rank& rank = rank_of(message.from);
  // Requiring an outstanding block also keeps the number from going below zero on a repeated
  // answer.
  if (e.serial != counts_.serial || e.counts != counts_.values.size() || rank.outstanding == 0) {
    throw broken(message.from, "counts of a block that was not sent");
  }
  // Lowered before the callback runs, so that room() already includes the freed place if asked
  // from there.
  --rank.outstanding;
  Tally& tally = tallies_[static_cast<std::size_t>(message.from)];
  ++tally.blocks;
  tally.samples += counts_.count;
  take({counts_.serial, counts_.count, counts_.values});
}

bool Coordinator::finish() {
  if (stop_.load() != 0) return false;
  if (!connected_) {
    write_start(out_, nullptr, {});
    channel_.broadcast(out_);
    return true;
  }
  return stop_other_ranks(channel_, stop_);
}

}  // namespace cluster
