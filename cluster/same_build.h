// The first exchange of a run: whether every rank runs rank 0's build.
#pragma once

#include <atomic>
#include <string>

#include "cluster/build_fingerprint.h"
#include "cluster/channel.h"

namespace cluster {

struct BuildCheck {
  bool same = true;
  // On rank 0, when a rank differs: the line that names the lowest such rank
  // and what differs.
  std::string reason;
};

// Every rank calls it first, before rank 0 reads or writes a file. Rank 0
// sends its fingerprint to every rank, each answers how its own build
// (`mine`) differs, and rank 0 tells them all to go on or to stop; when they
// stop, it waits for every rank's goodbye, so that the job ends whole. A rank
// of an earlier build takes the fingerprint for the start of a run, and its
// answer tells rank 0 so. `stop` is the signal flag: a signal ends the wait,
// on rank 0 as a stop of the run, on the other ranks at once.
BuildCheck compare_builds(Channel& channel, const BuildFingerprint& mine,
                          const std::atomic<int>& stop);

// compare_builds on the run's stop signal; `clean` is set once every rank
// took part, so that the job is still whole. Throws driver::RunStopped with
// status 5 and rank 0's line when a rank differs.
void require_same_builds(Channel& channel, const BuildFingerprint& mine, bool& clean);

}  // namespace cluster
