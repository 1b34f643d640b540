// Packing and unpacking the messages between the ranks.
#include "cluster/messages.h"

#include <algorithm>

#include "engine/sample_runner.h"

namespace cluster {
namespace {

// Turns each kind of message into a flat run of bytes and back. A writer clears the caller's
// buffer and appends its fields in order; the matching reader must take the same types in the same
// order, since nothing in the bytes names a field. Sizes found in a message are checked before
// they size a buffer or move a pointer, and a failed check throws MessageError. Apart from the
// failure message, whose text runs to the end, a reader that takes all its fields also insists
// that no bytes are left over.
void require(bool condition, const char* what) {
  if (!condition) throw MessageError(what);
}

}  // namespace

void MessageReader::expect_end() const {
  require(at_ == bytes_.size(), "a message is longer than its kind");
}

// The size is compared with what is left instead of being added to at_, so a huge size cannot wrap
// round. At position 8 of 10 bytes, a request for 4 fails because 4 > 2. The pointer returned is
// into the caller's bytes and lasts only as long as they do.
const char* MessageReader::take(std::size_t size) {
  require(size <= bytes_.size() - at_, "a message is shorter than its kind");
  const char* from = bytes_.data() + at_;
  at_ += size;
  return from;
}

std::string MessageReader::get_text() {
  const std::int32_t size = get<std::int32_t>();
  // The sign is checked before the cast, which would turn -1 into the largest std::size_t.
  require(size >= 0, "a text of negative length");
  return std::string(take(static_cast<std::size_t>(size)), static_cast<std::size_t>(size));
}

void write_fingerprint(std::vector<char>& out, const BuildFingerprint& fingerprint) {
  MessageWriter w(out);
  // Writer and reader walk the same table of member pointers, so a field added there is sent and
  // read in the same place.
  for (const FingerprintField& field : kFingerprintFields) w.put_text(fingerprint.*field.value);
}

BuildFingerprint read_fingerprint(std::span<const char> bytes) {
  MessageReader r(bytes);
  BuildFingerprint fingerprint;
  for (const FingerprintField& field : kFingerprintFields) fingerprint.*field.value = r.get_text();
  r.expect_end();
  return fingerprint;
}

void write_difference(std::vector<char>& out, std::string_view difference) {
  MessageWriter w(out);
  w.put_text(difference);
}

std::string read_difference(std::span<const char> bytes) {
  MessageReader r(bytes);
  std::string difference = r.get_text();
  r.expect_end();
  return difference;
}

void write_start(std::vector<char>& out, const files::SampleData* data,
                 engine::DesignSize largest) {
  MessageWriter w(out);
  // Null data means there is no run: the message is then this one zero, and read_start returns
  // after it.
  w.put<std::int32_t>(data != nullptr);
  if (data == nullptr) return;
  w.put(largest);
  const numeric::SampleStorage& s = data->storage;
  w.put<std::int32_t>(s.rows());
  w.put<std::int32_t>(s.columns());
  w.put_all(std::span(s.y(), static_cast<std::size_t>(s.rows())));
  w.put_all(std::span(s.x(), static_cast<std::size_t>(s.rows() * s.columns())));
}

Start read_start(std::span<const char> bytes) {
  MessageReader r(bytes);
  Start start;
  start.go = r.get<std::int32_t>() != 0;
  if (!start.go) return start;
  start.largest = r.get<engine::DesignSize>();
  const int rows = r.get<std::int32_t>();
  const int columns = r.get<std::int32_t>();
  // These limits come before resize, so a damaged size cannot ask for storage beyond them. They
  // also keep every later column count within kMaxColumns.
  require(rows >= 1 && rows <= numeric::kMaxObservations && columns >= 1 &&
              columns <= numeric::kMaxColumns,
          "the data's size is out of range");
  require(start.largest.n <= rows && start.largest.k <= columns &&
              start.largest.nsplit <= start.largest.n,
          "the largest design does not fit in the data");
  start.data.resize(rows, columns);
  r.get_all(std::span(start.data.y(), static_cast<std::size_t>(rows)));
  r.get_all(std::span(start.data.x(), static_cast<std::size_t>(rows * columns)));
  r.expect_end();
  return start;
}

// The observations are not sent again, only the offset of the sample's first row in the data that
// came with the start. The serial must stay first, because the receiving rank reads it alone to
// choose a slot before it reads the rest.
template <numeric::RealType Real>
void write_sample(std::vector<char>& out, const engine::RemoteBlockOf<Real>& block) {
  const engine::RegressionDesign& d = block.test->design;
  const engine::TestSettingsOf<Real>& s = block.test->settings;
  MessageWriter w(out);
  w.put<std::int64_t>(block.serial);
  // `first` counts from 1 and the offset from 0, so a sample that starts at the first row sends 0.
  w.put<std::int64_t>(block.test->first - 1);
  for (std::int32_t v :
       {d.n, d.numreg, d.numlag, d.numcause, s.taumin, s.taumax, s.numsim, s.iwild, s.ilagdep}) {
    w.put(v);
  }
  // The weights are indexed by tau, so the ones in use begin at taumin. For taumin 3 and taumax 7
  // the reader makes 8 entries, leaves 0 to 2 at zero and fills 3 to 7 with the 5 values sent.
  w.put_all(std::span(s.weight + s.taumin, static_cast<std::size_t>(s.nsplit())));
  w.put_all(std::span(block.tested->aliased_marks(), static_cast<std::size_t>(d.numreg)));
  w.put_all(std::span(block.fit->coef));
  w.put_all(std::span(block.fit->resid, static_cast<std::size_t>(d.n)));
  w.put_all(std::span(block.row, static_cast<std::size_t>(engine::split_entry(s.taumax) + 1)));
}

// Fills `sample` in place. Its block ends up pointing into `data` and into the sample's own
// weights, fit and row, so both must outlive the block's use and must not move. A throw leaves the
// sample partly overwritten, with the new serial already set.
template <numeric::RealType Real>
void read_sample(std::span<const char> bytes, const numeric::SampleStorage& data,
                 engine::DesignSize largest, RemoteSampleOf<Real>& sample) {
  MessageReader r(bytes);
  engine::BlockSampleOf<Real>& b = sample.block;
  b.serial = static_cast<long>(r.get<std::int64_t>());
  const std::int64_t offset = r.get<std::int64_t>();
  // A fresh design: the slot's last one may have been a design less its
  // aliased columns, whose lags and start values are not this one's.
  b.design = engine::RegressionDesign{};
  engine::RegressionDesign& d = b.design;
  engine::TestSettingsOf<Real>& s = b.settings;
  for (std::int32_t* v : {&d.n, &d.numreg, &d.numlag, &d.numcause, &s.taumin, &s.taumax, &s.numsim,
                          &s.iwild, &s.ilagdep}) {
    *v = r.get<std::int32_t>();
  }
  // Everything below relies on these bounds: the pointers into the data, the weight indexes and
  // the array of marks. With 100 rows of data and offset 60, a sample of 40 rows fits and one of
  // 41 does not.
  require(offset >= 0 && d.n >= 1 && offset + d.n <= data.rows() && d.numreg >= 1 &&
              d.numreg <= data.columns() && d.numlag >= 0 && d.numcause >= 1 &&
              d.numlag + d.numcause <= d.numreg && s.taumin >= 1 && s.taumin <= s.taumax &&
              s.taumax <= d.n,
          "a sample does not fit in the data");
  require(d.n <= largest.n && d.numreg <= largest.k && s.nsplit() <= largest.nsplit,
          "a sample is larger than the run's largest design");
  // The design is a view. Moving x by the offset shifts every column alike, because ld remains the
  // data's own distance between columns and not the sample's n.
  d.y = data.y() + offset;
  d.x = data.x() + offset;
  d.ld = data.ld();
  sample.weight.assign(static_cast<std::size_t>(s.taumax + 1), Real(0));
  r.get_all(std::span(sample.weight).subspan(static_cast<std::size_t>(s.taumin)));
  s.weight = sample.weight.data();
  std::uint8_t aliased[numeric::kMaxColumns];
  r.get_all(std::span(aliased, static_cast<std::size_t>(d.numreg)));
  require(std::all_of(aliased, aliased + d.numreg, [](std::uint8_t a) { return a <= 1; }),
          "a sample's aliased columns are not marks");
  sample.tested.reduce(d, aliased);
  // `d` refers to b.design, so from here it is the reduced design. The marks had to be read before
  // this, while numreg still counted the full design's columns.
  b.design = sample.tested.design();
  r.get_all(std::span(sample.fit.coef));
  r.get_all(std::span(sample.fit.resid, static_cast<std::size_t>(d.n)));
  r.get_all(
      std::span(sample.row).first(static_cast<std::size_t>(engine::split_entry(s.taumax) + 1)));
  r.expect_end();
  b.fit = &sample.fit;
  b.row = sample.row.data();
}

// Carries only what differs from block to block; the sample itself must have been sent before,
// under the same serial.
template <numeric::RealType Real>
void write_work(std::vector<char>& out, const engine::RemoteBlockOf<Real>& block) {
  MessageWriter w(out);
  w.put<std::int64_t>(block.serial);
  w.put<std::int32_t>(block.count);
  w.put(*block.generators);
}

template <numeric::RealType Real>
WorkOf<Real> read_work(std::span<const char> bytes) {
  MessageReader r(bytes);
  WorkOf<Real> work;
  work.serial = static_cast<long>(r.get<std::int64_t>());
  work.count = r.get<std::int32_t>();
  work.generators = r.get<numeric::GeneratorStateOf<Real>>();
  r.expect_end();
  require(work.count >= 1, "a block holds no generated sample");
  return work;
}

// The messages of a sample and its blocks in both precisions.
#define QUORVANTELIS_SAMPLE_MESSAGES(Real)                                            \
  template void write_sample(std::vector<char>&, const engine::RemoteBlockOf<Real>&); \
  template void read_sample(std::span<const char>, const numeric::SampleStorage&,     \
                            engine::DesignSize, RemoteSampleOf<Real>&);               \
  template void write_work(std::vector<char>&, const engine::RemoteBlockOf<Real>&);   \
  template WorkOf<Real> read_work(std::span<const char>);
// The template bodies are in this file alone, so a further precision needs its own line here to
// link.
QUORVANTELIS_SAMPLE_MESSAGES(float)
QUORVANTELIS_SAMPLE_MESSAGES(double)
#undef QUORVANTELIS_SAMPLE_MESSAGES

void write_counts(std::vector<char>& out, long serial, int count,
                  std::span<const std::int32_t> counts) {
  MessageWriter w(out);
  w.put<std::int64_t>(serial);
  w.put<std::int32_t>(count);
  w.put<std::int32_t>(static_cast<std::int32_t>(counts.size()));
  w.put_all(counts);
}

void read_counts(std::span<const char> bytes, CountsMessage& counts) {
  MessageReader r(bytes);
  counts.serial = static_cast<long>(r.get<std::int64_t>());
  counts.count = r.get<std::int32_t>();
  const std::int32_t size = r.get<std::int32_t>();
  // Checked before the resize, so that a wrong length neither asks for a huge vector nor turns
  // negative into one.
  require(size >= 0 && size <= engine::kResultEntries + 1, "a block's counts are too many");
  counts.values.resize(static_cast<std::size_t>(size));
  r.get_all(std::span(counts.values));
  r.expect_end();
}

void write_failure(std::vector<char>& out, const Failure& failure) {
  MessageWriter w(out);
  w.put<std::int32_t>(failure.status);
  // The reason goes without a length, because it is the last field and the reader takes whatever
  // follows the status.
  w.put_all(std::span(failure.reason.data(), failure.reason.size()));
}

Failure read_failure(std::span<const char> bytes) {
  MessageReader r(bytes);
  Failure failure;
  failure.status = r.get<std::int32_t>();
  // get has already refused a message shorter than the status, so this start is in range. A
  // message of just the status gives an empty reason.
  const std::span<const char> rest = bytes.subspan(sizeof(std::int32_t));
  failure.reason.assign(rest.data(), rest.size());
  return failure;
}

void write_hello(std::vector<char>& out, int capacity) {
  MessageWriter w(out);
  w.put<std::int32_t>(capacity);
}

int read_hello(std::span<const char> bytes) {
  MessageReader r(bytes);
  const int capacity = r.get<std::int32_t>();
  r.expect_end();
  require(capacity >= 1, "a rank can hold no block");
  return capacity;
}

}  // namespace cluster
