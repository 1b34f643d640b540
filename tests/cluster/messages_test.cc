// The messages between ranks: what rank 0 packs is what another rank unpacks, and malformed ones are refused.
#include "cluster/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/bootstrap.h"
#include "engine/sample_runner.h"
#include "support/precisions.h"

namespace cluster {
namespace {

// Data of 12 rows and 3 columns, every value different.
files::SampleData make_data() {
  // Row t holds y = 0.5 * t, from 0.5 to 6, and column j holds 10 * t + j, from 11 to 123, so row
  // 3, column 2 is 32 and a value read from a wrong place shows.
  files::SampleData data(12, 3);
  for (int t = 1; t <= 12; ++t) {
    data.y()[t - 1] = 0.5 * t;
    for (int j = 1; j <= 3; ++j) data.x_at(t, j) = t * 10.0 + j;
  }
  return data;
}

// A window of 8 rows from row 3 of the data, with its fit and own row in
// Real; in double, none of their values is a single-precision one.
template <class Real>
struct WindowOf {
  // The pointers in `test` and `block` lead to members of this same object, so a window is built
  // where it is used; a member-by-member copy would go on pointing into the original.
  files::SampleData data = make_data();
  std::vector<Real> weight = {0, 0, 0, Real(0.25) / 3, Real(0.5) / 3, Real(0.25) / 3};  // taumin 3 .. taumax 5
  engine::RestrictedFitOf<Real> fit{};
  engine::StatisticsRowOf<Real> row = engine::make_row<Real>();
  engine::SampleTestOf<Real> test;
  engine::TestedDesign tested{12, 3};
  const std::string names[4] = {"y", "y_1", "const", "x_1"};
  numeric::GeneratorStateOf<Real> generators;
  engine::RemoteBlockOf<Real> block;

  WindowOf() {
    // Zero-based offset 2 is row 3, matching `first` below; 8 rows from there end at row 10 of the
    // 12.
    test.design.y = data.y() + 2;
    test.first = 3;
    // Columns lie one after another, `ld` values apart, so moving the start by 2 moves every
    // column down two rows; `ld` therefore stays the data's 12 and not the window's 8.
    test.design.x = data.storage.x() + 2;
    test.design.ld = data.storage.ld();
    test.design.n = 8;
    test.design.numreg = 3;
    test.design.numlag = 1;
    test.design.numcause = 1;
    test.settings = {{3, 5, 99, 1, 0}, weight.data()};
    for (int j = 0; j < numeric::kMaxColumns; ++j) fit.coef[j] = Real(0.125) * static_cast<Real>(j) / 3;
    for (int t = 0; t < 8; ++t) fit.resid[t] = Real(-1.5) * static_cast<Real>(t) / 7;
    for (int i = 0; i <= engine::split_entry(5); ++i) row[static_cast<std::size_t>(i)] = Real(0.75) * static_cast<Real>(i) / 11;
    numeric::seed_generators(generators, 4242);
    test.design.varname = names;
    // No flag is set, so the tested design keeps all three columns; a test that wants one left out
    // calls reduce again before packing.
    const std::uint8_t none[3] = {};
    tested.reduce(test.design, none);
    block = {7, &test, &tested, &fit, row.data(), 16, &generators};
  }
};
using Window = WindowOf<float>;

// Equality of bit patterns, stricter than ==: resid[0] is -1.5 * 0 / 7, that is -0.0, which ==
// would accept as +0.0 and this does not. `count` is in values, not bytes.
template <class Real>
bool same_bytes(const Real* a, const Real* b, int count) {
  return std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(Real)) == 0;
}

// At most 12 rows, 3 columns and 10 split points: the limits the reader holds a sample to. A
// window with taumin 3 and taumax 5 needs 3 split points; one from 1 to 11 needs 11 and is
// refused.
constexpr engine::DesignSize kLargest{12, 3, 10};

TEST(MessagesTest, StartCarriesTheDataAndTheLargestDesign) {
  const files::SampleData data = make_data();
  std::vector<char> bytes;
  write_start(bytes, &data, kLargest);
  const Start start = read_start(bytes);
  ASSERT_TRUE(start.go);
  EXPECT_EQ(start.largest.n, 12);
  EXPECT_EQ(start.largest.nsplit, 10);
  ASSERT_EQ(start.data.rows(), 12);
  ASSERT_EQ(start.data.columns(), 3);
  EXPECT_EQ(std::memcmp(start.data.y(), data.y(), 12 * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(start.data.x(), data.storage.x(), 36 * sizeof(double)), 0);

  // With no data, `go` comes back false. The buffer still holds the longer first message, so the
  // writer has to replace it: appended bytes would be read as `go` again.
  write_start(bytes, nullptr, {});
  EXPECT_FALSE(read_start(bytes).go);
}

template <class Real>
class MessagesInPrecisionTest : public testing::Test {};
TYPED_TEST_SUITE(MessagesInPrecisionTest, test_support::Precisions, test_support::PrecisionName);

TYPED_TEST(MessagesInPrecisionTest, SampleIsTheSameWindowOfTheDataWithItsFitAndRow) {
  const WindowOf<TypeParam> w;
  std::vector<char> bytes;
  write_sample(bytes, w.block);
  // The data goes through a start message first, as the receiving side's samples point into its
  // own copy. `start` has to outlive `sample`, whose design holds those pointers.
  const Start start = read_start([&] {
    std::vector<char> s;
    write_start(s, &w.data, kLargest);
    return s;
  }());
  RemoteSampleOf<TypeParam> sample;
  read_sample(bytes, start.data, kLargest, sample);
  const engine::BlockSampleOf<TypeParam>& b = sample.block;
  EXPECT_EQ(b.serial, 7);
  // Addresses are compared, not values: the message carries the window's offset, and the reader
  // turns it into pointers into the data it was given.
  EXPECT_EQ(b.design.y, start.data.y() + 2);
  EXPECT_EQ(b.design.x, start.data.x() + 2);
  EXPECT_EQ(b.design.ld, 12);
  EXPECT_EQ(b.design.n, 8);
  EXPECT_EQ(b.design.numreg, 3);
  EXPECT_EQ(b.design.numlag, 1);
  EXPECT_EQ(b.design.numcause, 1);
  EXPECT_EQ(b.settings.taumin, 3);
  EXPECT_EQ(b.settings.taumax, 5);
  EXPECT_EQ(b.settings.numsim, 99);
  EXPECT_EQ(b.settings.iwild, 1);
  EXPECT_EQ(b.settings.ilagdep, 0);
  // The reader keeps the sender's indexing by split point, hence weight + 3; nothing is asked
  // about entries 0 to 2.
  EXPECT_TRUE(same_bytes(b.settings.weight + 3, w.weight.data() + 3, 3));
  EXPECT_TRUE(same_bytes(b.fit->coef, w.fit.coef, numeric::kMaxColumns));
  EXPECT_TRUE(same_bytes(b.fit->resid, w.fit.resid, 8));
  EXPECT_TRUE(same_bytes(b.row, w.row.data(), engine::split_entry(5) + 1));
}

// A column aliased in the sample's whole-sample fit is left out of the
// design the generated samples are tested on, elsewhere too.
TEST(MessagesTest, SampleCarriesItsAliasedColumns) {
  Window w;
  // Flags count from 0 and aliased() from 1, so the set flag is column 2, the one named const.
  const std::uint8_t aliased[] = {0, 1, 0};
  w.tested.reduce(w.test.design, aliased);
  std::vector<char> bytes;
  write_sample(bytes, w.block);
  RemoteSample sample;
  read_sample(bytes, w.data.storage, kLargest, sample);
  const engine::RegressionDesign& d = sample.block.design;
  EXPECT_EQ(d.numreg, 2);
  EXPECT_EQ(d.numlag, 1);
  EXPECT_EQ(d.numcause, 1);
  EXPECT_TRUE(sample.tested.aliased(2));
  // The second column of the reduced design is the third of the full one: at t = 0 both sides are
  // row 3, column 3, which is 33.
  for (int t = 0; t < 8; ++t) EXPECT_EQ(d.x[d.ld + t], w.test.design.x[2 * w.test.design.ld + t]);
  // The slot's next sample, without aliased columns, keeps nothing of it.
  const Window plain;
  std::vector<char> plain_bytes;
  write_sample(plain_bytes, plain.block);
  // Read into the slot that still holds the reduced design, so the checks below fail if the reader
  // leaves the earlier numreg, lag_of or start in place.
  read_sample(plain_bytes, plain.data.storage, kLargest, sample);
  EXPECT_EQ(sample.block.design.numreg, 3);
  EXPECT_EQ(sample.block.design.lag_of, nullptr);
  EXPECT_EQ(sample.block.design.start, nullptr);
  // Counted from the message's end: back over the row, the 8 residuals and the coefficients, then
  // two bytes into the column flags, where 7 is neither 0 nor 1.
  bytes[bytes.size() - sizeof w.fit.coef - 8 * sizeof(float) - (engine::split_entry(5) + 1) * sizeof(float) - 2] = 7;
  EXPECT_THROW(read_sample(bytes, w.data.storage, kLargest, sample), MessageError);
}

// The generator state sent with a block is the sender's, every field, and
// gives, drawn from elsewhere, the draws the sender would have taken, a
// normal deviate held over included.
TYPED_TEST(MessagesInPrecisionTest, WorkCarriesTheGeneratorsMidStream) {
  WindowOf<TypeParam> w;
  const engine::DrawPlan plan(w.test.design, w.test.settings);
  engine::SampleDrawsOf<TypeParam> draws(8), sent_draws(8);
  // Deviates drawn until the second of a pair is held over.
  for (int i = 0; i < 7 || !w.generators.normPending; ++i) {
    // Seven calls at least move the state away from its seeding; the loop then tests normPending
    // instead of trusting the count, because a state without a held deviate would leave normSaved
    // untested.
    numeric::RNORM(w.generators, w.generators.rnSeed);
  }
  std::vector<char> bytes;
  write_work(bytes, w.block);
  WorkOf<TypeParam> work = read_work<TypeParam>(bytes);
  EXPECT_EQ(work.serial, 7);
  EXPECT_EQ(work.count, 16);
  const numeric::GeneratorStateOf<TypeParam>& sent = w.generators;
  const numeric::GeneratorStateOf<TypeParam>& got = work.generators;
  EXPECT_EQ(got.rnSeed, sent.rnSeed);
  EXPECT_EQ(got.rnLast, sent.rnLast);
  EXPECT_TRUE(same_bytes(got.rnTable, sent.rnTable, 97));
  EXPECT_EQ(got.rnModulus, sent.rnModulus);
  EXPECT_EQ(got.rnMultiplier, sent.rnMultiplier);
  EXPECT_EQ(got.rnIncrement, sent.rnIncrement);
  EXPECT_EQ(got.uState1, sent.uState1);
  EXPECT_EQ(got.uState2, sent.uState2);
  EXPECT_EQ(got.uState3, sent.uState3);
  EXPECT_TRUE(same_bytes(got.uTable, sent.uTable, 97));
  EXPECT_TRUE(got.normPending);
  EXPECT_TRUE(same_bytes(&got.normSaved, &sent.normSaved, 1));
  // Three samples in a row from each state: the first can use up the held deviate, the later ones
  // depend on both states having advanced alike.
  for (int r = 0; r < 3; ++r) {
    engine::draw_sample(plan, w.generators, draws);
    engine::draw_sample(plan, work.generators, sent_draws);
    EXPECT_TRUE(same_bytes(draws.normal.data(), sent_draws.normal.data(), 8));
  }
}

// A message's size is that of its precision's numbers: a rank of the other
// precision would read it as cut short or as too long.
TEST(MessagesTest, SampleAndWorkOfOnePrecisionAreRefusedInTheOther) {
  const WindowOf<float> single;
  const WindowOf<double> twofold;
  std::vector<char> single_sample, double_sample, single_work, double_work;
  write_sample(single_sample, single.block);
  write_sample(double_sample, twofold.block);
  write_work(single_work, single.block);
  write_work(double_work, twofold.block);
  RemoteSampleOf<float> as_single;
  RemoteSampleOf<double> as_double;
  // The data is double in both windows and the shapes are the same, so nothing but the precision
  // of the message can cause the refusal.
  EXPECT_THROW(read_sample(double_sample, single.data.storage, kLargest, as_single), MessageError);
  EXPECT_THROW(read_sample(single_sample, twofold.data.storage, kLargest, as_double), MessageError);
  EXPECT_THROW(read_work<float>(double_work), MessageError);
  EXPECT_THROW(read_work<double>(single_work), MessageError);
}

TEST(MessagesTest, CountsComeBackWhole) {
  std::vector<char> bytes;
  const std::vector<std::int32_t> counts = {0, 3, 99, 17, 42};
  write_counts(bytes, 12, 64, counts);
  CountsMessage back;
  read_counts(bytes, back);
  EXPECT_EQ(back.serial, 12);
  EXPECT_EQ(back.count, 64);
  EXPECT_EQ(back.values, counts);
}

TEST(MessagesTest, FailureAndHelloComeBackWhole) {
  std::vector<char> bytes;
  write_failure(bytes, {4, "out of memory"});
  const Failure failure = read_failure(bytes);
  EXPECT_EQ(failure.status, 4);
  EXPECT_EQ(failure.reason, "out of memory");
  write_hello(bytes, 5);
  EXPECT_EQ(read_hello(bytes), 5);
}

// A message that does not fit its kind, or a sample that would reach past
// the data or the workspaces, is refused rather than read.
TEST(MessagesTest, MalformedMessagesAreRefused) {
  const Window w;
  std::vector<char> sample;
  write_sample(sample, w.block);
  std::vector<char> start_bytes;
  write_start(start_bytes, &w.data, kLargest);
  const Start start = read_start(start_bytes);

  // Copies the good sample and overwrites one 32-bit field, so each case made with it has a single
  // fault.
  auto with_field = [&](std::size_t at, std::int32_t value) {
    std::vector<char> bytes = sample;
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return bytes;
  };
  // The sample's fields after serial and offset: n, numreg, numlag, numcause, taumin, taumax.
  auto field = [](int i) { return 16 + 4 * static_cast<std::size_t>(i); };
  struct Case {
    const char* what;
    std::vector<char> bytes;
  };
  // The good sample has 8 rows from row 3, 3 columns and split points 3 to 5. With n = 11 it would
  // end at row 13 of 12; taumax 9 lies beyond its 8 rows; taumin 6 over taumax 5 leaves no split
  // point.
  const std::vector<Case> samples = {
      {"cut short", std::vector<char>(sample.begin(), sample.end() - 1)},
      {"a byte too many", [&] { auto b = sample; b.push_back(0); return b; }()},
      {"past the data's rows", with_field(field(0), 11)},
      {"more columns than the data", with_field(field(1), 4)},
      {"split points past n", with_field(field(5), 9)},
      {"no split point", with_field(field(4), 6)},
      {"more split points than the workspaces", [&] {
         std::vector<char> b;
         // All 12 rows and split points 1 to 11 fit the data, but 11 split points exceed the 10 of
         // kLargest. The weights need 12 entries, as index 11 is used.
         Window wide;
         wide.test.design.n = 12;
         wide.test.design.y = wide.data.y();
         wide.test.first = 1;
         wide.test.settings.taumin = 1;
         wide.test.settings.taumax = 11;
         std::vector<float> weights(12, 0.1f);
         wide.test.settings.weight = weights.data();
         write_sample(b, wide.block);
         return b;
       }()},
  };
  for (const Case& c : samples) {
    SCOPED_TRACE(c.what);
    RemoteSample out;
    EXPECT_THROW(read_sample(c.bytes, start.data, kLargest, out), MessageError);
  }

  std::vector<char> counts;
  write_counts(counts, 1, 1, std::vector<std::int32_t>(3, 0));
  // The number of values sits at byte 12. It now claims more than kResultEntries, while only three
  // values follow.
  std::int32_t too_many = engine::kResultEntries + 2;
  std::memcpy(counts.data() + 12, &too_many, sizeof too_many);
  CountsMessage back;
  EXPECT_THROW(read_counts(counts, back), MessageError);

  std::vector<char> hello;
  write_hello(hello, 0);
  EXPECT_THROW(read_hello(hello), MessageError);

  std::vector<char> work;
  write_work(work, w.block);
  work.pop_back();
  EXPECT_THROW(read_work(work), MessageError);

  std::vector<char> rows_out_of_range = start_bytes;
  const std::int32_t rows = numeric::kMaxObservations + 1;
  // The row count follows the 4-byte go flag and the DesignSize; one more than kMaxObservations is
  // refused.
  std::memcpy(rows_out_of_range.data() + 4 + sizeof(engine::DesignSize), &rows, sizeof rows);
  EXPECT_THROW(read_start(rows_out_of_range), MessageError);
}

}  // namespace
}  // namespace cluster
