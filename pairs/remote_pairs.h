// Pairs that other processes test while this one runs the pairs: the other
// ranks of a distributed run.
#pragma once

#include <functional>
#include <optional>

#include "files/series_csv.h"
#include "pairs/pair_test.h"
#include "pairs/pairs_run.h"

namespace pairs {

// What became of a pair tested elsewhere: its rows, or its failure as the
// run's status and line without the pair's name.
struct RemoteOutcome {
  int pair = 0;
  PairRows rows;
  std::optional<PairFailure> failure;
};

// The run hands pairs out on demand, from the main thread only, and keeps
// finishing them in their order whichever process tested them. What the
// others cannot do (a process gone, a message broken) is thrown from these
// calls, and the run then stops as for a failed pair.
class RemotePairs {
 public:
  virtual ~RemotePairs() = default;

  // Once the series file is read and the journal open: whether other
  // processes test pairs of `table` at all.
  virtual bool connect(const files::SeriesTable& table) = 0;
  // The pairs the others can take now.
  virtual int room() = 0;
  // Pair `pair` (an index into the run's pairs) to one of them.
  virtual void send(int pair) = 0;
  // Every outcome that has come, each to `take`.
  using Take = std::function<void(RemoteOutcome&)>;
  virtual void receive(const Take& take) = 0;
  // A moment's pause while nothing comes.
  virtual void wait() = 0;
};

}  // namespace pairs
