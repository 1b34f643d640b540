// Rank 0's side of a distributed run: the other ranks as remote testers.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "cluster/channel.h"
#include "cluster/messages.h"
#include "driver/cluster_link.h"
#include "engine/remote_testers.h"
#include "numeric/real_type.h"

namespace cluster {

// Rank 0 runs the program as a single process would and hands blocks of
// generated samples to the other ranks on demand: each rank says how many
// blocks it holds at once, and gets another whenever one's counts come back,
// so a slow rank gets less. A rank is sent a sample's design, fit and own
// row before its first block of that sample. The other ranks test in the
// precision of their command lines, which rank 0's shares: the run is
// connected to the testers of that precision only.
class Coordinator final : public driver::ClusterLink,
                          public engine::RemoteTestersOf<float>,
                          public engine::RemoteTestersOf<double> {
 public:
  // `stop` is the signal flag: waiting for the other ranks ends when it is raised.
  Coordinator(Channel& channel, numeric::Precision precision, const std::atomic<int>& stop);

  engine::RunRemoteTesters connect(const files::SampleData& data,
                                   engine::DesignSize largest) override;

  int room() override;
  void send(const engine::RemoteBlockOf<float>& block) override;
  void send(const engine::RemoteBlockOf<double>& block) override;
  using Take = std::function<void(const engine::RemoteCounts&)>;
  void receive(const Take& take) override;
  void wait() override;

  // Ends the other ranks' part of the run, whatever became of the run: told
  // that there is none, or to stop, and their goodbyes awaited. False when
  // a signal cut that short, and the ranks may not be there to say goodbye.
  bool finish();

  // Blocks and generated samples that each rank (from 1) tested.
  struct Tally {
    long blocks = 0;
    long samples = 0;
  };
  const std::vector<Tally>& tallies() const { return tallies_; }

 private:
  struct Rank {
    int capacity = 0;     // blocks it holds at once, once it said hello
    int outstanding = 0;  // blocks sent whose counts have not come back
    // The samples it keeps, by serial % 2 as it does: the samples under
    // way are two consecutive ones at most, so neither displaces the other.
    long kept[2] = {-1, -1};
  };
  // The size of a sample's counts, for the two samples under way.
  struct Expected {
    long serial = -1;
    std::size_t counts = 0;
  };

  void handle(const Incoming& message, const Take& take);
  void take_counts(const Incoming& message, const Take& take);
  Rank& rank_of(int from);
  template <numeric::RealType Real>
  void send_block(const engine::RemoteBlockOf<Real>& block);
  template <numeric::RealType Real>
  void send_sample(int to, const engine::RemoteBlockOf<Real>& block);

  Channel& channel_;
  numeric::Precision precision_;
  const std::atomic<int>& stop_;
  bool connected_ = false;
  std::vector<Rank> ranks_;  // index 0 is this rank, unused
  std::vector<Tally> tallies_;
  Expected expected_[2];
  Incoming incoming_;
  CountsMessage counts_;
  std::vector<char> out_;
};

}  // namespace cluster
