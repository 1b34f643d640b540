// The other side of RemoteTesters: blocks of generated samples from another process, tested here.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/bootstrap.h"
#include "engine/regression_design.h"
#include "engine/regression_printout.h"
#include "engine/split_stats.h"
#include "engine/thread_pool.h"
#include "numeric/random.h"
#include "numeric/real_type.h"

namespace engine {

// A sample whose generated samples come in blocks: its design, how it is
// tested, its restricted fit and its own row, all kept by the caller while
// any of its blocks is under way, in the run's precision. `serial` tells
// samples apart.
template <numeric::RealType Real>
struct BlockSampleOf {
  long serial = -1;
  RegressionDesign design;
  TestSettingsOf<Real> settings;
  const RestrictedFitOf<Real>* fit = nullptr;
  const Real* row = nullptr;
};
using BlockSample = BlockSampleOf<float>;

// Tests blocks on a pool of threads started once, each with its own
// workspace. The calling thread draws each block's generated samples from
// the generator state it came with, in the order of the stream, and runs
// blocks itself in help(). A block's counts are those that testing its
// samples in one sequence would give.
template <numeric::RealType Real>
class BlockTesterOf {
 public:
  // `capacity` blocks may be under way at once; `largest` bounds every design.
  BlockTesterOf(int threads, DesignSize largest, int capacity);
  ~BlockTesterOf();

  int threads() const { return pool_.threads(); }
  bool has_room();
  bool nothing_under_way();

  // Draws `count` generated samples of `sample` from `generators` and queues
  // their tests; `tag` comes back with their counts. Needs has_room().
  void submit(const BlockSampleOf<Real>& sample, int count,
              numeric::GeneratorStateOf<Real> generators, long tag);

  // Hands each finished block's tag, sample serial and counts to `take`, in the order they
  // finished.
  void take_finished(const std::function<void(long tag, const BlockSampleOf<Real>& sample,
                                              int count, const ExceedanceCounts& counts)>& take);

  // Runs a queued block here, or waits until a running one ends; returns at
  // once when nothing is queued or running.
  void help() { pool_.help(); }

 private:
  struct Worker;
  struct Block;
  void run_block(int worker, int block);
  Worker& worker(int index);

  DesignSize largest_;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::unique_ptr<Block>> blocks_;
  std::mutex mutex_;  // free_ and finished_
  std::vector<int> free_;
  std::vector<int> finished_;
  std::vector<int> taking_;  // finished blocks being handed out
  ThreadPool pool_;
};
using BlockTester = BlockTesterOf<float>;

}  // namespace engine
