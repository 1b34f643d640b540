// The messages of a distributed run over the pairs: each number back with
// its bits, every text whole, and a message cut short or with a stray count
// refused.
#include "pairs_cluster/pair_messages.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace {

using pairs_cluster::PairsStart;

// The periods follow from the window, so that rows of one case differ in every number field:
// window 0 spans 3 to 90, window 7 spans 10 to 97. A codec that swapped first and last or mixed up
// two rows would show.
files::ResultRow row(int window, const char* statistic, double value, double p_bootstrap,
                     std::optional<double> p_theory, const char* note) {
  files::ResultRow r;
  r.window = window;
  r.first = 3 + window;
  r.last = 90 + window;
  r.statistic = statistic;
  r.value = value;
  r.p_bootstrap = p_bootstrap;
  r.p_theory = p_theory;
  r.note = note;
  return r;
}

// Compares the bit patterns because == on doubles is wrong both ways here: a NaN that came back
// intact would fail, and a -0.0 that came back as 0.0 would pass.
void expect_same_bits(double a, double b) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b)) << a << " " << b;
}

TEST(PairMessages, RowsComeBackBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // No rows, one row, then three with the hard values: NaN, negative zero, infinity, the double
  // just above 1, and an absent p_theory beside one that is 0.0, which must stay distinct.
  const std::vector<pairs::PairRows> cases = {
      {},
      {{row(0, "usual_F", 3.25, 0.01, 0.0125, "")}},
      {{row(0, "usual_F", 0.1f, nan, std::nullopt, "aliased: dlcpi_L1"),
        row(1, "F_tau_mean", -0.0, std::numeric_limits<double>::infinity(), std::nullopt, ""),
        row(7, "MSE_F_100", std::nextafter(1.0, 2.0), 1e-300, 0.0, "no split point formed")}},
  };
  // One buffer serves all the cases, so each write has to replace what the last one left. Were it
  // to append, the second read would meet index 40 again instead of 41.
  std::vector<char> out;
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    pairs_cluster::write_pair_rows(out, static_cast<int>(40 + c), cases[c]);
    // The target starts with a stale row, which the reader must drop. The case without rows
    // depends on this: a reader that appended would return one row.
    pairs::PairRows back{{row(9, "stale", 1, 1, 1, "stale")}};
    EXPECT_EQ(pairs_cluster::read_pair_rows(out, back), static_cast<int>(40 + c));
    // Stops the test on a difference, since the loop below indexes both lists by the same i.
    ASSERT_EQ(back.rows.size(), cases[c].rows.size());
    for (std::size_t i = 0; i < back.rows.size(); ++i) {
      const files::ResultRow& a = cases[c].rows[i];
      const files::ResultRow& b = back.rows[i];
      EXPECT_EQ(std::tie(a.window, a.first, a.last, a.statistic, a.note),
                std::tie(b.window, b.first, b.last, b.statistic, b.note));
      expect_same_bits(a.value, b.value);
      expect_same_bits(a.p_bootstrap, b.p_bootstrap);
      // Asserted before the values are dereferenced: presence must match, as *b.p_theory on an
      // empty optional is undefined.
      ASSERT_EQ(a.p_theory.has_value(), b.p_theory.has_value());
      if (a.p_theory) expect_same_bits(*a.p_theory, *b.p_theory);
    }
  }
}

TEST(PairMessages, StartAndFailureComeBackWhole) {
  PairsStart start{true, {"quorvantelis-pairs-mpi", "panel.csv", "--lags", "2"}, {}};
  start.table.file = "panel.csv";
  start.table.names = {"quarter", "a,\"b\"", ""};
  start.table.records = {{2, {"1959Q2", "0.5", ""}}, {4, {"1959Q3", "line\nend", "NA"}}};
  std::vector<char> out;
  pairs_cluster::write_pairs_start(out, start);
  const PairsStart back = pairs_cluster::read_pairs_start(out);
  EXPECT_TRUE(back.go);
  EXPECT_EQ(back.arguments, start.arguments);
  EXPECT_EQ(back.table.file, start.table.file);
  EXPECT_EQ(back.table.names, start.table.names);
  ASSERT_EQ(back.table.records.size(), 2u);
  for (std::size_t r = 0; r < 2; ++r) {
    EXPECT_EQ(back.table.records[r].line, start.table.records[r].line);
    EXPECT_EQ(back.table.records[r].fields, start.table.records[r].fields);
  }
  // A default start carries go as false and must read back so, even from the buffer that just held
  // a longer message with go set.
  pairs_cluster::write_pairs_start(out, {});
  EXPECT_FALSE(pairs_cluster::read_pairs_start(out).go);

  pairs_cluster::write_pair_failure(out, 17, {2, "dlcpi: no number in line 9"});
  pairs::PairFailure failure;
  EXPECT_EQ(pairs_cluster::read_pair_failure(out, failure), 17);
  EXPECT_EQ(failure.status, 2);
  EXPECT_EQ(failure.message, "dlcpi: no number in line 9");
  pairs_cluster::write_pair(out, 9899);
  EXPECT_EQ(pairs_cluster::read_pair(out), 9899);
}

TEST(PairMessages, BrokenMessagesAreRefused) {
  std::vector<char> rows, start, pair;
  pairs_cluster::write_pair_rows(rows, 3, {{row(0, "usual_F", 1, 0.5, 0.5, "")}});
  pairs_cluster::write_pairs_start(
      start, {true, {"p", "--lags", "1"}, {"f.csv", {"a", "b"}, {{2, {"1", "2"}}}}});
  pairs_cluster::write_pair(pair, 5);
  // A good message is spoilt in one place. With all four bytes of the count at 0xff it reads as -1
  // in either byte order, while the index before it and the row after it stay valid.
  std::vector<char> negative = rows;
  negative[4] = '\xff';  // the count of rows, after the pair's index
  negative[5] = negative[6] = negative[7] = '\xff';
  pairs::PairRows into;
  struct Case {
    const char* what;
    std::function<void()> read;
  };
  // The lambdas hold references to the buffers and to `into`, and run in the loop below while
  // these are still alive. The shortened cases pass a view of fewer bytes and leave the buffers as
  // they are.
  const std::vector<Case> cases = {
      {"rows cut short", [&] { pairs_cluster::read_pair_rows({rows.data(), rows.size() - 1}, into); }},
      {"rows with a byte more", [&] {
         std::vector<char> longer = rows;
         longer.push_back(0);
         pairs_cluster::read_pair_rows(longer, into);
       }},
      {"a negative count of rows", [&] { pairs_cluster::read_pair_rows(negative, into); }},
      {"a start cut short", [&] { pairs_cluster::read_pairs_start({start.data(), start.size() - 3}); }},
      {"a pair cut short", [&] { pairs_cluster::read_pair({pair.data(), 2}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(c.read(), cluster::MessageError);
  }
}

}  // namespace
