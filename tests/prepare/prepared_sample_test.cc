// A design's checks on the panel, in the order of its columns.
#include "prepare/prepared_sample.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/input_file.h"

namespace prepare {
namespace {

// Twelve records of y, x and w, with the cells `bad` ({column, record})
// holding no number.
files::SeriesTable table_with(const std::vector<std::pair<int, int>>& bad) {
  files::SeriesTable table;
  table.file = "s.csv";
  table.names = {"y", "x", "w"};
  for (int r = 0; r < 12; ++r) {
    table.records.push_back({r + 2, {std::to_string(r % 5), std::to_string(r % 3), "1.5"}});
  }
  for (const auto& [column, record] : bad) {
    table.records[static_cast<std::size_t>(record)].fields[static_cast<std::size_t>(column)] = "abc";
  }
  return table;
}

// The first series the design reads that holds a text is refused, whichever
// of them has it on an earlier line.
TEST(PreparedSample, RefusesTheFirstSeriesOfTheDesignThatHoldsNoNumber) {
  struct Case {
    std::vector<std::pair<int, int>> bad;
    const char* refusal;
  };
  const Case cases[] = {
      {{{0, 8}, {1, 3}}, "s.csv: line 10: column 'y': 'abc' is not a number"},
      {{{1, 3}}, "s.csv: line 5: column 'x': 'abc' is not a number"},
      {{{1, 2}, {2, 9}}, "s.csv: line 11: column 'w': 'abc' is not a number"},
      {{{2, 0}, {0, 11}}, "s.csv: line 13: column 'y': 'abc' is not a number"},
  };
  for (const Case& c : cases) {
    const files::SeriesTable table = table_with(c.bad);
    const SeriesPanel panel(table, -1, {0, 1, 2});
    PrepareOptions options;
    options.dependent = "y";
    options.causes = {"x"};
    options.exog = {"w"};
    options.lags = 1;
    options.mindf = 1;
    std::string refusal = "none";
    try {
      prepare_sample(panel, build_design(panel.column_index(), options), options);
    } catch (const files::InputError& error) {
      refusal = error.what();
    }
    EXPECT_EQ(refusal, c.refusal);
  }
}

}  // namespace
}  // namespace prepare
