// Testers in other processes, to which a run hands blocks of generated samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <type_traits>

#include "engine/regression_design.h"
#include "engine/regression_printout.h"
#include "engine/tested_design.h"
#include "numeric/random.h"
#include "numeric/real_type.h"

namespace engine {

template <numeric::RealType Real>
struct SampleTestOf;

// Consecutive generated samples of one sample, as a run hands them out.
template <numeric::RealType Real>
struct RemoteBlockOf {
  long serial = 0;  // the sample's number in the run, the same for all its blocks
  const SampleTestOf<Real>* test = nullptr;
  const TestedDesign* tested = nullptr;        // the design its generated samples are tested on
  const RestrictedFitOf<Real>* fit = nullptr;  // the sample's restricted fit
  const Real* row = nullptr;                   // the sample's own statistics
  int count = 0;
  const numeric::GeneratorStateOf<Real>* generators = nullptr;  // before the first one's draws
};

// The counts of a block that came back, integers in either precision.
struct RemoteCounts {
  long serial = 0;
  int count = 0;
  std::span<const std::int32_t> counts;  // as ExceedanceCounts::values of the sample
};

// A tester elsewhere gets a block as the generator state at its first
// generated sample's draws, takes the block's draws from there itself, and
// sends back the block's exceedance counts. The runner walks the one random
// stream in order and skips the draws of every block it sends, so which
// process tests a block never changes a count. Every member is called on the
// runner's calling thread. The weights, the fit and the row are in the
// run's precision, Real.
template <numeric::RealType Real>
class RemoteTestersOf {
 public:
  using Block = RemoteBlockOf<Real>;
  using Counts = RemoteCounts;

  // Blocks the testers would take now.
  virtual int room() = 0;
  virtual void send(const Block& block) = 0;
  // Hands the counts of every block that has come back to `take`.
  virtual void receive(const std::function<void(const Counts&)>& take) = 0;
  // Waits a moment for counts to come back, when the runner has nothing else to do.
  virtual void wait() = 0;

 protected:
  ~RemoteTestersOf() = default;
};
using RemoteTesters = RemoteTestersOf<float>;

// The testers a run may share its generated samples with, of one precision:
// a run of the other precision has none.
class RunRemoteTesters {
 public:
  RunRemoteTesters() = default;
  RunRemoteTesters(std::nullptr_t) {}
  RunRemoteTesters(RemoteTestersOf<float>* testers) : single_(testers) {}
  RunRemoteTesters(RemoteTestersOf<double>* testers) : double_(testers) {}

  template <numeric::RealType Real>
  RemoteTestersOf<Real>* of() const {
    if constexpr (std::is_same_v<Real, float>) {
      return single_;
    } else {
      return double_;
    }
  }

 private:
  RemoteTestersOf<float>* single_ = nullptr;
  RemoteTestersOf<double>* double_ = nullptr;
};

}  // namespace engine
