// Messages between the ranks of a run over MPI: the one place that talks to MPI after start-up.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "cluster/messages.h"

namespace cluster {

// A message that has come: who sent it, its kind and its bytes.
struct Incoming {
  int from = -1;
  Tag tag = Tag::kHello;
  std::vector<char> bytes;
};

// The ranks of MPI_COMM_WORLD, which must be initialised. Sends never block:
// each message keeps its buffer until MPI is done with it, and buffers are
// reused. Messages are polled for, with a pause that grows while nothing
// comes. A failing MPI call throws driver::RunStopped with status
// kClusterFailure and MPI's own words.
class Channel {
 public:
  Channel();
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  int rank() const { return rank_; }
  int size() const { return size_; }

  // Rank 0's `bytes` to every rank; on the others `bytes` is replaced.
  void broadcast(std::vector<char>& bytes);

  void send(int to, Tag tag, std::span<const char> bytes);
  // The next message that has come, if any.
  bool receive(Incoming& message);
  // Waits a moment: from microseconds after a message to 200 after a
  // longer silence, so that a waiting rank costs little CPU.
  void pause();
  // Waits until every message sent has left.
  void complete_sends();

 private:
  struct Outgoing;
  void check(int code, const char* call) const;
  void reap_sends();

  int rank_ = 0;
  int size_ = 1;
  long quiet_pauses_ = 0;
  std::vector<std::unique_ptr<Outgoing>> outgoing_;
};

}  // namespace cluster
