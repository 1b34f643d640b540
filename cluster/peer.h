// The part of a rank other than 0: it tests the blocks that rank 0 hands it.
#pragma once

#include <atomic>
#include <optional>

#include "cluster/channel.h"
#include "cluster/messages.h"
#include "engine/block_tester.h"
#include "numeric/real_type.h"

namespace cluster {

// Waits for rank 0's start; if there is a run, says how many blocks it
// holds, then tests every block it is sent on `threads` threads and sends
// back the counts, until told to stop. It writes nothing and reads no file.
// A rank that cannot go on (memory or threads short, a message it cannot
// read) tells rank 0 why, and waits to be stopped. Its blocks are tested in
// Real, the precision every rank's command line gives the run.
template <numeric::RealType Real>
class PeerOf {
 public:
  PeerOf(Channel& channel, int threads, const std::atomic<int>& stop);

  // The rank's exit status, 0 once stopped by rank 0; signal N ends the
  // process at once with status 128 + N.
  int serve();

 private:
  void start_testing(const Start& start);
  void handle(const Incoming& message);
  void take_work(const Incoming& message);
  const RemoteSampleOf<Real>& kept_sample(long serial) const;
  void send_counts();
  void fail(int status, const std::string& reason);

  Channel& channel_;
  int threads_;
  const std::atomic<int>& stop_;
  numeric::SampleStorage data_;
  engine::DesignSize largest_;
  std::optional<engine::BlockTesterOf<Real>> tester_;
  RemoteSampleOf<Real> kept_[2];  // the two latest samples, by serial % 2
  bool failed_ = false;
  bool stopped_ = false;
  Incoming incoming_;
  std::vector<char> out_;
};
using Peer = PeerOf<float>;

}  // namespace cluster
