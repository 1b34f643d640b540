// The end of a distributed run's other ranks, whatever became of the run.
#pragma once

#include <atomic>

#include "cluster/channel.h"

namespace cluster {

// Rank 0: tells every other rank to stop and waits for each one's goodbye;
// what else they send meanwhile, left from a run that may have failed, is of
// no use now. False when the signal flag `stop` cut that short, and the
// ranks may not be there to say goodbye.
bool stop_other_ranks(Channel& channel, const std::atomic<int>& stop);

}  // namespace cluster
