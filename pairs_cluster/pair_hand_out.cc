// Handing pairs to the other ranks and taking back their rows.
#include "pairs_cluster/pair_hand_out.h"

#include <algorithm>

#include "cluster/stop_ranks.h"
#include "driver/exit_status.h"
#include "pairs_cluster/pair_messages.h"

namespace pairs_cluster {
namespace {

// Spreads the run's pairs over the other ranks and checks what comes back. connect() broadcasts
// the start, a rank's hello then sets its capacity, send() records each pair as outstanding, and
// handle() strikes it off before passing the outcome on. Broken messages and a rank's own failure
// are thrown as RunStopped, with the rank named in the line. finish() ends the other ranks' part
// and has to come after connect(), if that is called at all.
driver::RunStopped broken(int from, const std::string& what) {
  return {driver::kClusterFailure, "rank " + std::to_string(from) + ": " + what};
}

}  // namespace

PairHandOut::PairHandOut(cluster::Channel& channel, std::vector<std::string> arguments,
                         const std::atomic<int>& stop)
    : channel_(channel),
      arguments_(std::move(arguments)),
      stop_(stop),
      ranks_(static_cast<std::size_t>(channel.size())) {}

bool PairHandOut::connect(const files::SeriesTable& table) {
  write_pairs_start(out_, {true, arguments_, table});
  channel_.broadcast(out_);
  connected_ = true;
  return channel_.size() > 1;
}

PairHandOut::Rank& PairHandOut::rank_of(int from) {
  if (from < 1 || from >= channel_.size()) throw broken(from, "a message from no rank of the run");
  return ranks_[static_cast<std::size_t>(from)];
}

int PairHandOut::room() {
  int room = 0;
  // A rank that has not said hello has capacity 0 and nothing sent, so it adds nothing; the same
  // holds for the unused entry of rank 0.
  for (const Rank& r : ranks_) room += r.capacity - static_cast<int>(r.sent.size());
  return room;
}

void PairHandOut::send(int pair) {
  // The rank with the most room, so that pairs spread over idle ranks.
  auto free = [](const Rank& r) { return r.capacity - static_cast<int>(r.sent.size()); };
  // Call this only when room() is above 0: the search starts at rank 1 and does not check that the
  // rank it picks has room. With 6 of 8 sent on rank 1 and 1 of 4 on rank 2, the free places are 2
  // and 3, so rank 2 gets the pair. On a tie the lowest rank wins.
  const auto to = std::max_element(ranks_.begin() + 1, ranks_.end(),
                                   [&](const Rank& a, const Rank& b) { return free(a) < free(b); });
  write_pair(out_, pair);
  channel_.send(static_cast<int>(to - ranks_.begin()), cluster::Tag::kPair, out_);
  to->sent.push_back(pair);
}

void PairHandOut::receive(const Take& take) {
  while (channel_.receive(incoming_)) handle(take);
}

void PairHandOut::answered(int from, int pair) {
  Rank& rank = rank_of(from);
  const auto at = std::find(rank.sent.begin(), rank.sent.end(), pair);
  if (at == rank.sent.end()) throw broken(from, "the rows of a pair that was not sent");
  rank.sent.erase(at);
  ++rank.answered;
}

void PairHandOut::handle(const Take& take) {
  const cluster::Incoming& message = incoming_;
  Rank& rank = rank_of(message.from);
  try {
    switch (message.tag) {
      // A hello concerns no pair, so it returns before the bookkeeping below.
      case cluster::Tag::kHello: rank.capacity = cluster::read_hello(message.bytes); return;
      case cluster::Tag::kPairRows:
        // `outcome_` is reused from message to message, so an earlier pair's failure has to be
        // cleared here.
        outcome_.failure.reset();
        outcome_.pair = read_pair_rows(message.bytes, outcome_.rows);
        break;
      case cluster::Tag::kPairFailed: {
        pairs::PairFailure failure;
        outcome_.pair = read_pair_failure(message.bytes, failure);
        // The rows of an earlier pair may still be in `outcome_`; a set `failure` is what tells
        // the taker that this pair has none.
        outcome_.failure = failure;
        break;
      }
      case cluster::Tag::kFailed: {
        const cluster::Failure failure = cluster::read_failure(message.bytes);
        throw driver::RunStopped{failure.status,
                                 "rank " + std::to_string(message.from) + ": " + failure.reason};
      }
      default: throw broken(message.from, "a message of an unknown kind");
    }
  } catch (const cluster::MessageError& error) {
    throw broken(message.from, error.what());
  }
  // Comes before take(), so that rows for a pair not outstanding on that rank throw and never
  // reach the run.
  answered(message.from, outcome_.pair);
  take(outcome_);
}

bool PairHandOut::finish() {
  if (stop_.load() != 0) return false;
  // Without connect(), as after --help or a bad option, the other ranks still wait in their first
  // broadcast. A start with `go` false releases them, and they return without a goodbye.
  if (!connected_) {
    write_pairs_start(out_, {});
    channel_.broadcast(out_);
    return true;
  }
  return cluster::stop_other_ranks(channel_, stop_);
}

std::vector<long> PairHandOut::tallies() const {
  std::vector<long> tallies;
  // Entry 0 is rank 0's own and stays 0, so that the index is the rank.
  for (const Rank& r : ranks_) tallies.push_back(r.answered);
  return tallies;
}

}  // namespace pairs_cluster
