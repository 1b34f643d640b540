// The messages between the ranks of a distributed run, as bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cluster/build_fingerprint.h"
#include "engine/block_tester.h"
#include "engine/regression_printout.h"
#include "engine/remote_testers.h"
#include "engine/split_stats.h"
#include "engine/tested_design.h"
#include "files/sample_data.h"
#include "numeric/random.h"
#include "numeric/real_type.h"

namespace cluster {

// Every rank runs the same build on the same kind of machine, so numbers
// travel as their bytes. Kinds are only ever added at the end, so that a
// rank of an earlier build takes each number for the kind it knew, or for
// one it does not know.
enum class Tag : int {
  kHello = 1,   // rank > 0: the blocks it can hold at once
  kSample,      // rank 0: a sample whose blocks follow
  kWork,        // rank 0: a block, as its generator state
  kCounts,      // rank > 0: a block's exceedance counts
  kFailed,      // rank > 0: it cannot go on, and why
  kStop,        // rank 0: the run is over
  kBye,         // rank > 0: it has stopped
  kBuild,       // rank > 0: how its build differs from rank 0's fingerprint
  kGo,          // rank 0: every rank runs its build
  kPair,        // rank 0: a pair of the panel to test
  kPairRows,    // rank > 0: a pair's rows
  kPairFailed,  // rank > 0: a pair it could not test, and why
};

// A message that is not what its tag says.
class MessageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MessageWriter {
 public:
  explicit MessageWriter(std::vector<char>& out) : out_(out) { out_.clear(); }

  template <typename T>
  void put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    append(&value, sizeof(T));
  }
  template <typename T, std::size_t E>
  void put_all(std::span<T, E> values) {
    static_assert(std::is_trivially_copyable_v<T>);
    append(values.data(), values.size_bytes());
  }
  // Its length, then its bytes.
  void put_text(std::string_view text) {
    put<std::int32_t>(static_cast<std::int32_t>(text.size()));
    append(text.data(), text.size());
  }

 private:
  void append(const void* bytes, std::size_t size) {
    if (size == 0) return;
    const std::size_t at = out_.size();
    out_.resize(at + size);
    std::memcpy(out_.data() + at, bytes, size);
  }
  std::vector<char>& out_;
};

class MessageReader {
 public:
  explicit MessageReader(std::span<const char> bytes) : bytes_(bytes) {}

  template <typename T>
  T get() {
    T value;
    std::memcpy(&value, take(sizeof(T)), sizeof(T));
    return value;
  }
  template <typename T, std::size_t E>
  void get_all(std::span<T, E> values) {
    std::memcpy(values.data(), take(values.size_bytes()), values.size_bytes());
  }
  std::string get_text();
  // The message must end here.
  void expect_end() const;

 private:
  const char* take(std::size_t size);
  std::span<const char> bytes_;
  std::size_t at_ = 0;
};

// What rank 0 broadcasts first, before it reads its inputs, for every rank
// to compare with its own build. Every field is a text, so that the ranks of
// any two builds can read it.
void write_fingerprint(std::vector<char>& out, const BuildFingerprint& fingerprint);
BuildFingerprint read_fingerprint(std::span<const char> bytes);

// A rank's answer to the fingerprint: what differs, empty when nothing.
void write_difference(std::vector<char>& out, std::string_view difference);
std::string read_difference(std::span<const char> bytes);

// What rank 0 broadcasts once its inputs are read and checked: whether
// there is a run at all and, if so, the size of its largest design and the
// data.
struct Start {
  bool go = false;
  engine::DesignSize largest;
  numeric::SampleStorage data;
};
void write_start(std::vector<char>& out, const files::SampleData* data, engine::DesignSize largest);
Start read_start(std::span<const char> bytes);

// A sample as a rank > 0 keeps it while its blocks come: the design a view
// of the data, and the settings' weights, the restricted fit and the own
// row held here, in the run's precision, Real, which travels as its bytes.
template <numeric::RealType Real>
struct RemoteSampleOf {
  engine::BlockSampleOf<Real> block;
  // The sample's design less the columns aliased in its whole-sample fit.
  engine::TestedDesign tested{numeric::kMaxObservations, numeric::kMaxColumns};
  std::vector<Real> weight;  // weight[tau] for tau = taumin .. taumax
  engine::RestrictedFitOf<Real> fit;
  engine::StatisticsRowOf<Real> row = engine::make_row<Real>();
};
using RemoteSample = RemoteSampleOf<float>;
template <numeric::RealType Real>
void write_sample(std::vector<char>& out, const engine::RemoteBlockOf<Real>& block);
// Throws MessageError for a sample that does not fit in `data` or is larger
// than `largest`, for which the workspaces were made.
template <numeric::RealType Real>
void read_sample(std::span<const char> bytes, const numeric::SampleStorage& data,
                 engine::DesignSize largest, RemoteSampleOf<Real>& sample);

template <numeric::RealType Real>
struct WorkOf {
  long serial = 0;
  int count = 0;
  numeric::GeneratorStateOf<Real> generators;
};
using Work = WorkOf<float>;
template <numeric::RealType Real>
void write_work(std::vector<char>& out, const engine::RemoteBlockOf<Real>& block);
template <numeric::RealType Real = float>
WorkOf<Real> read_work(std::span<const char> bytes);

// The counts of a block; read_counts reuses the storage of `counts.values`.
void write_counts(std::vector<char>& out, long serial, int count,
                  std::span<const std::int32_t> counts);
struct CountsMessage {
  long serial = 0;
  int count = 0;
  std::vector<std::int32_t> values;
};
void read_counts(std::span<const char> bytes, CountsMessage& counts);

struct Failure {
  int status = 0;
  std::string reason;
};
void write_failure(std::vector<char>& out, const Failure& failure);
Failure read_failure(std::span<const char> bytes);

void write_hello(std::vector<char>& out, int capacity);
int read_hello(std::span<const char> bytes);

}  // namespace cluster
