// Testers in other processes, to which a run hands blocks of generated samples.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "engine/regression_design.h"
#include "engine/regression_printout.h"
#include "engine/tested_design.h"
#include "numeric/random.h"

namespace engine {

struct SampleTest;

// A tester elsewhere gets a block as the generator state at its first
// generated sample's draws, takes the block's draws from there itself, and
// sends back the block's exceedance counts. The runner walks the one random
// stream in order and skips the draws of every block it sends, so which
// process tests a block never changes a count. Every member is called on the
// runner's calling thread.
class RemoteTesters {
 public:
  // Consecutive generated samples of one sample.
  struct Block {
    long serial = 0;  // the sample's number in the run, the same for all its blocks
    const SampleTest* test = nullptr;
    const TestedDesign* tested = nullptr;  // the design its generated samples are tested on
    const RestrictedFit* fit = nullptr;    // the sample's restricted fit
    const float* row = nullptr;            // the sample's own statistics
    int count = 0;
    const numeric::GeneratorState* generators = nullptr;  // before the first one's draws
  };

  // The counts of a block that came back.
  struct Counts {
    long serial = 0;
    int count = 0;
    std::span<const std::int32_t> counts;  // as ExceedanceCounts::values of the sample
  };

  // Blocks the testers would take now.
  virtual int room() = 0;
  virtual void send(const Block& block) = 0;
  // Hands the counts of every block that has come back to `take`.
  virtual void receive(const std::function<void(const Counts&)>& take) = 0;
  // Waits a moment for counts to come back, when the runner has nothing else to do.
  virtual void wait() = 0;

 protected:
  ~RemoteTesters() = default;
};

}  // namespace engine
