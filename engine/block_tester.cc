// Tests of generated samples in blocks that another process handed out.
#include "engine/block_tester.h"

#include "engine/certified_comparisons.h"
#include "engine/comparison_check.h"

namespace engine {

// Tests generated samples in blocks whose indices move from the free list through the pool to the
// finished list and back. submit takes a free index and draws the block's random numbers on the
// calling thread; run_block then builds and compares the samples in one worker's storage, and
// take_finished hands the counts out and frees the index. The mutex guards the free and finished
// lists, not the blocks: a block belongs to whoever holds its index.
template <numeric::RealType Real>
struct BlockTesterOf<Real>::Worker {
  explicit Worker(DesignSize size) : stats(size), sample(size.n, size.k) {}
  SplitStatsWorkspaceOf<Real> stats;
  GeneratedSampleOf<Real> sample;
  StatisticsRowOf<Real> row = make_row<Real>();
  StatisticsRowOf<Real> exact_row = kCheckComparisons ? make_row<Real>() : StatisticsRowOf<Real>();
  long fixed_columns_of = -1;  // the sample whose fixed columns `sample` holds
};

template <numeric::RealType Real>
struct BlockTesterOf<Real>::Block {
  BlockSampleOf<Real> sample;
  DrawPlan plan;
  int count = 0;
  long tag = 0;
  std::vector<SampleDrawsOf<Real>> draws;
  // The default scheme is a placeholder: run_block resets the counts to the block's own settings
  // before it adds to them.
  ExceedanceCounts counts{TestScheme{}};
};

namespace {

// Every worker's storage comes before the pool starts, on the calling thread,
// so that a shortage of memory is the run's error and not an abort in a thread.
template <class Worker>
std::vector<std::unique_ptr<Worker>> make_workers(int threads, DesignSize largest) {
  std::vector<std::unique_ptr<Worker>> workers;
  for (int w = 0; w < threads; ++w) workers.push_back(std::make_unique<Worker>(largest));
  return workers;
}

}  // namespace

template <numeric::RealType Real>
BlockTesterOf<Real>::BlockTesterOf(int threads, DesignSize largest, int capacity)
    : largest_(largest),
      workers_(make_workers<Worker>(threads, largest)),
      pool_(
          threads, capacity, [this](int w, int b) { run_block(w, b); }, [](int) { return false; }) {
  // Pushed in descending order, so that block 0 is at the back and is taken first: a capacity of 3
  // gives 2, 1, 0.
  for (int b = capacity - 1; b >= 0; --b) {
    blocks_.push_back(std::make_unique<Block>());
    free_.push_back(b);
  }
  // No list can hold more indices than there are blocks, so a worker's push_back never allocates.
  // Both vectors need the room because take_finished swaps them.
  finished_.reserve(blocks_.size());
  taking_.reserve(blocks_.size());
}

template <numeric::RealType Real>
BlockTesterOf<Real>::~BlockTesterOf() {
  // Comes before any member is destroyed, since a block in the pool uses the workers, the blocks
  // and the lists.
  pool_.drain();
}

template <numeric::RealType Real>
bool BlockTesterOf<Real>::has_room() {
  std::lock_guard<std::mutex> lock(mutex_);
  return !free_.empty();
}

template <numeric::RealType Real>
bool BlockTesterOf<Real>::nothing_under_way() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A finished block still counts as under way until take_finished has handed it out.
  return free_.size() == blocks_.size();
}

template <numeric::RealType Real>
auto BlockTesterOf<Real>::worker(int index) -> Worker& {
  return *workers_[static_cast<std::size_t>(index)];
}

// The generator state is a copy, so the caller's own does not advance with these draws.
template <numeric::RealType Real>
void BlockTesterOf<Real>::submit(const BlockSampleOf<Real>& sample, int count,
                                 numeric::GeneratorStateOf<Real> generators, long tag) {
  int index;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // back() of an empty list is undefined, hence the need for has_room() first.
    index = free_.back();
    free_.pop_back();
  }
  Block& block = *blocks_[static_cast<std::size_t>(index)];
  block.sample = sample;
  block.plan = DrawPlan(sample.design, sample.settings);
  block.count = count;
  block.tag = tag;
  // Grows to the largest block once; later blocks reuse the draws.
  if (block.draws.size() < static_cast<std::size_t>(count)) {
    // Sized for the largest design and not for this sample, so that a block reused for a longer
    // sample still has room.
    block.draws.resize(static_cast<std::size_t>(count), SampleDrawsOf<Real>(largest_.n));
  }
  for (int i = 0; i < count; ++i) {
    draw_sample(block.plan, generators, block.draws[static_cast<std::size_t>(i)]);
  }
  pool_.submit(index);
}

template <numeric::RealType Real>
void BlockTesterOf<Real>::run_block(int worker_index, int block_index) {
  Worker& w = worker(worker_index);
  Block& block = *blocks_[static_cast<std::size_t>(block_index)];
  const BlockSampleOf<Real>& s = block.sample;
  // Consecutive blocks of one sample on a worker share its fixed columns. Two samples with the
  // same serial would therefore be tested with the first one's columns.
  if (w.fixed_columns_of != s.serial) {
    w.sample.copy_fixed_columns(s.design);
    w.fixed_columns_of = s.serial;
  }
  const RegressionDesign generated = w.sample.view(s.design);
  block.counts.reset(s.settings);
  for (int i = 0; i < block.count; ++i) {
    build_sample(s.design, block.plan, *s.fit, block.draws[static_cast<std::size_t>(i)], w.sample);
    comparison_row(generated, s.settings, s.row, w.stats, w.row.data());
    if constexpr (kCheckComparisons) {
      check_comparisons(generated, s.settings, s.row, w.row.data(), w.stats, w.exact_row.data(),
                        {s.serial, 0});
    }
    block.counts.add(s.row, w.row.data());
  }
  // The index is published last, once the counts are complete; the lock also makes them visible to
  // the thread that takes the block.
  std::lock_guard<std::mutex> lock(mutex_);
  finished_.push_back(block_index);
}

template <numeric::RealType Real>
void BlockTesterOf<Real>::take_finished(
    const std::function<void(long, const BlockSampleOf<Real>&, int, const ExceedanceCounts&)>&
        take) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The swap keeps the lock short: workers can go on finishing blocks while these are handed
    // out.
    taking_.swap(finished_);
  }
  for (int index : taking_) {
    const Block& block = *blocks_[static_cast<std::size_t>(index)];
    // Called without the lock, so the callback may ask has_room(). The block is freed only
    // afterwards, so its references hold just for the call.
    take(block.tag, block.sample, block.count, block.counts);
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(index);
  }
  taking_.clear();
}

template class BlockTesterOf<float>;
template class BlockTesterOf<double>;

}  // namespace engine
