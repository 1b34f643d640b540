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

namespace engine {

// A sample whose generated samples come in blocks: its design, how it is
// tested, its restricted fit and its own row, all kept by the caller while
// any of its blocks is under way. `serial` tells samples apart.
struct BlockSample {
  long serial = -1;
  RegressionDesign design;
  TestSettings settings;
  const RestrictedFit* fit = nullptr;
  const float* row = nullptr;
};

// Tests blocks on a pool of threads started once, each with its own
// workspace. The calling thread draws each block's generated samples from
// the generator state it came with, in the order of the stream, and runs
// blocks itself in help(). A block's counts are those that testing its
// samples in one sequence would give.
class BlockTester {
 public:
  // `capacity` blocks may be under way at once; `largest` bounds every design.
  BlockTester(int threads, DesignSize largest, int capacity);
  ~BlockTester();

  int threads() const { return pool_.threads(); }
  bool has_room();
  bool nothing_under_way();

  // Draws `count` generated samples of `sample` from `generators` and queues
  // their tests; `tag` comes back with their counts. Needs has_room().
  void submit(const BlockSample& sample, int count, numeric::GeneratorState generators, long tag);

  // Hands each finished block's tag, sample serial and counts to `take`, in the order they
  // finished.
  void take_finished(const std::function<void(long tag, const BlockSample& sample, int count,
                                              const ExceedanceCounts& counts)>& take);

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

}  // namespace engine
