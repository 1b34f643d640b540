// Rank 0's side of a distributed run over the pairs: the other ranks as
// testers of pairs.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "cluster/channel.h"
#include "pairs/remote_pairs.h"

namespace pairs_cluster {

// Each rank says how many pairs it holds at once and is sent the next pair
// whenever it has room, so that a slow rank gets fewer. A rank's rows are
// taken only for a pair it was sent and has not answered.
class PairHandOut final : public pairs::RemotePairs {
 public:
  // `arguments`: rank 0's command line after the program's name, which the
  // other ranks read their options from. `stop` is the signal flag.
  PairHandOut(cluster::Channel& channel, std::vector<std::string> arguments,
              const std::atomic<int>& stop);

  bool connect(const files::SeriesTable& table) override;
  int room() override;
  void send(int pair) override;
  void receive(const Take& take) override;
  void wait() override { channel_.pause(); }

  // Ends the other ranks' part, whatever became of the run: told that there
  // is none, or to stop, and their goodbyes awaited. False when a signal cut
  // that short.
  bool finish();

  // The pairs each rank (from 1) tested.
  std::vector<long> tallies() const;

 private:
  struct Rank {
    int capacity = 0;       // pairs it holds at once, once it said hello
    std::vector<int> sent;  // pairs sent that it has not answered
    long answered = 0;
  };
  void handle(const Take& take);
  Rank& rank_of(int from);
  // The pair a rank answered, no longer outstanding; throws for one not sent.
  void answered(int from, int pair);

  cluster::Channel& channel_;
  std::vector<std::string> arguments_;
  const std::atomic<int>& stop_;
  bool connected_ = false;
  std::vector<Rank> ranks_;  // index 0 is this rank, unused
  cluster::Incoming incoming_;
  pairs::RemoteOutcome outcome_;
  std::vector<char> out_;
};

}  // namespace pairs_cluster
