// Series in memory as the table a series file of them reads as.
#include "embed/series_columns.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "embed/user_error.h"

namespace {

// Turns series held in memory into a files::SeriesTable and checks its texts, layout and refusals.
// Values written as text must parse back to the same double, and here from_chars has to consume
// the whole field, so trailing characters fail the test. Columns whose lengths or names do not
// match must raise a UserError.
double read_back(const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(end, text.data() + text.size()) << text;
  return value;
}

TEST(SeriesTable, EachValueReadsBackAsItsDouble) {
  // Values that lose something if written with too few digits or without their sign: 1 plus one
  // ulp needs 17 significant digits, and the last two are the smallest subnormal and negative
  // zero.
  const std::vector<double> values = {0.1,
                                      -1.26587561582445,
                                      1e-300,
                                      468491,
                                      std::nextafter(1.0, 2.0),
                                      std::numeric_limits<double>::denorm_min(),
                                      -0.0};
  embed::SeriesColumns columns;
  columns.names = {"x"};
  columns.values = {values};
  const files::SeriesTable table = embed::series_table(columns);
  ASSERT_EQ(table.records.size(), values.size());
  for (std::size_t r = 0; r < values.size(); ++r) {
    const double back = read_back(table.records[r].fields[0]);
    // -0.0 equals 0.0, so the comparison below would miss a lost sign.
    EXPECT_EQ(std::signbit(back), std::signbit(values[r]));
    EXPECT_EQ(back, values[r]) << table.records[r].fields[0];
  }
}

TEST(SeriesTable, LaysTheColumnsOutAsAFile) {
  embed::SeriesColumns columns;
  columns.names = {"chicken", "egg"};
  // The NaN stands for a missing value and must come out as an empty field, not as a word.
  columns.values = {{1, 2}, {std::nan(""), 4}};
  columns.date_name = "year";
  columns.dates = {"1930", "1931"};
  const files::SeriesTable table = embed::series_table(columns);
  EXPECT_EQ(table.file, embed::kColumnsFileName);
  EXPECT_EQ(table.names, (std::vector<std::string>{"year", "chicken", "egg"}));
  ASSERT_EQ(table.records.size(), 2u);
  // The header stands on line 1.
  EXPECT_EQ(table.records[0].line, 2);
  // Record r stands on line r + 2, counting from r = 0.
  EXPECT_EQ(table.records[1].line, 3);
  EXPECT_EQ(table.records[0].fields, (std::vector<std::string>{"1930", "1", ""}));
  EXPECT_EQ(table.records[1].fields, (std::vector<std::string>{"1931", "2", "4"}));
}

TEST(SeriesTable, RefusesColumnsThatDoNotPair) {
  struct Case {
    const char* name;
    embed::SeriesColumns columns;
    const char* message;
  };
  // Each case breaks one rule. Without dates the first series sets the expected length, 2 for
  // series b; with dates their count does, so one date refuses two values. In the last case the
  // lengths agree and only the names fall short.
  const std::vector<Case> cases = {
      {"lengths", {{"a", "b"}, {{1, 2}, {1}}, "", {}}, "series 'b' has 1 values, not 2"},
      {"dates", {{"a"}, {{1, 2}}, "when", {"x"}}, "series 'a' has 2 values, not 1"},
      {"names", {{"a"}, {{1}, {2}}, "", {}}, "1 names for 2 series"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      embed::series_table(c.columns);
      ADD_FAILURE() << "not refused";
    } catch (const embed::UserError& e) {
      EXPECT_STREQ(e.what(), c.message);
      // The error must also carry the program it is reported under, not just the right text.
      EXPECT_EQ(e.program(), embed::kPrepareProgram);
    }
  }
}

}  // namespace
