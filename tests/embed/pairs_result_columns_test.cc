// pairs_results.csv read into columns: texts unquoted, numbers the doubles
// their texts read as, and a text the program did not write refused.
#include "embed/pairs_result_columns.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "embed/pairs_table.h"
#include "pairs/pairs_tables.h"

namespace embed {
namespace {

// Feeds hand-written tables, and one produced by a real run, to pairs_result_columns and checks
// the columns it returns. Doubles are compared through their bit patterns, because == would fail
// on NaN and would take -0 for 0. Malformed tables must throw std::invalid_argument with a message
// naming the line. The last test splits a run's table on its own and reads each number with
// strtod, so the parser is held to a second reading.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

std::string table(const std::string& rows) { return pairs::kPairsResultsHeader + rows; }

TEST(PairsResultColumns, ReadEachFieldAsItsColumnsKind) {
  // The first record's cause holds a line break inside quotes, so one record spans two lines of
  // text. Its empty p_bootstrap must read as NaN, just as the written NaN further on does.
  const PairsResultColumns c = pairs_result_columns(table(
      "\"a,b\",\"say \"\"x\"\"\n2\",0,3,120,usual_F,0.1,,5e-324,NaN,Inf,aliased: law\n"
      "b,a,17,-4,9,F_tau_mean,-0,1.25e+30,-Inf,0.30000001,2.2250738585072011e-308,\n"));
  ASSERT_EQ(c.dependent.size(), 2u);
  EXPECT_EQ(c.dependent, (std::vector<std::string>{"a,b", "b"}));
  EXPECT_EQ(c.cause, (std::vector<std::string>{"say \"x\"\n2", "a"}));
  EXPECT_EQ(c.window, (std::vector<std::int64_t>{0, 17}));
  EXPECT_EQ(c.first, (std::vector<std::int64_t>{3, -4}));
  EXPECT_EQ(c.last, (std::vector<std::int64_t>{120, 9}));
  EXPECT_EQ(c.statistic, (std::vector<std::string>{"usual_F", "F_tau_mean"}));
  EXPECT_EQ(c.note, (std::vector<std::string>{"aliased: law", ""}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The members are references into c, in the order the number columns stand in a record. The last
  // value, 0x0.fffffffffffffp-1022, is the largest subnormal double, one step below the smallest
  // normal one.
  const struct {
    const std::vector<double>& column;
    double first, second;
  } numbers[] = {
      {c.value, 0.1, -0.0},
      {c.p_bootstrap, nan, 1.25e30},
      {c.p_theory, std::numeric_limits<double>::denorm_min(), -inf},
      {c.p_bootstrap_adjusted, nan, 0.30000001},
      {c.p_theory_adjusted, inf, 0x0.fffffffffffffp-1022},
  };
  for (std::size_t k = 0; k < std::size(numbers); ++k) {
    ASSERT_EQ(numbers[k].column.size(), 2u) << k;
    EXPECT_EQ(bits(numbers[k].column[0]), bits(numbers[k].first)) << k;
    EXPECT_EQ(bits(numbers[k].column[1]), bits(numbers[k].second)) << k;
  }
}

TEST(PairsResultColumns, RefuseTextsTheProgramDoesNotWrite) {
  // A good record of 12 fields: the comma at its end opens an empty note. Dropping that comma
  // leaves 11 fields, and adding another makes 13.
  const std::string row = "a,b,0,3,120,usual_F,0.1,,0.5,,0.5,\n";
  const struct {
    std::string text, message;
  } cases[] = {
      {"dependent,cause\n" + row, "line 1: not the header of the pairs' results table"},
      {table("a,b,0,3,120,usual_F,0.1,,0.5,,0.5\n"), "line 2: fewer than 12 fields"},
      {table(row + "a,b,0,3,120,usual_F,0.1,,0.5,,0.5,,\n"), "line 3: more than 12 fields"},
      {table("a,b,0.5,3,120,usual_F,0.1,,0.5,,0.5,\n"), "line 2: not a whole number: 0.5"},
      {table("a,b,,3,120,usual_F,0.1,,0.5,,0.5,\n"), "line 2: not a whole number: "},
      {table("a,b,0,3,120,usual_F,0.1x,,0.5,,0.5,\n"), "line 2: not a number: 0.1x"},
      {table("a,b,0,3,120,usual_F,1e400,,0.5,,0.5,\n"), "line 2: not a number: 1e400"},
      {table("a,\"b,0,3,120,usual_F,0.1,,0.5,,0.5,\n"), "line 2: a quote is not closed"},
  };
  for (const auto& c : cases) {
    try {
      pairs_result_columns(c.text);
      // Reached only when nothing was thrown; an exception of another type leaves the loop and
      // fails the test.
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "pairs_results.csv: " + c.message);
    }
  }
}

// Every number of a run's table is what strtod reads its text as.
TEST(PairsResultColumns, AreTheNumbersOfARunsTable) {
  SeriesColumns series;
  for (int s = 0; s < 3; ++s) {
    series.names.push_back("s" + std::to_string(s));
    std::vector<double>& values = series.values.emplace_back();
    for (int t = 0; t < 60; ++t) values.push_back(std::sin(t * (s + 2.5)));
  }
  pairs::PairsOptions options;
  options.lags = 2;
  options.numsim = 19;
  options.window = 40;
  const std::string text = pairs_tables(series, options, RunSettings{}).results;
  const PairsResultColumns c = pairs_result_columns(text);
  std::istringstream lines(text);
  std::string line;
  // Drops the header so that row 0 is the first record in both readings.
  std::getline(lines, line);
  std::size_t row = 0;
  for (; std::getline(lines, line); ++row) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    // Splitting on bare commas suffices because the names s0 to s2 need no quotes. getline yields
    // no field after a final comma, so a record with an empty note gives 11 fields, not 12.
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    ASSERT_GE(fields.size(), 11u);
    // Stops before the columns are indexed past their end if the parser returned too few rows.
    ASSERT_LT(row, c.value.size());
    EXPECT_EQ(c.dependent[row], fields[0]);
    EXPECT_EQ(c.window[row], std::atoll(fields[2].c_str()));
    const std::vector<double>* numbers[] = {&c.value, &c.p_bootstrap, &c.p_theory,
                                            &c.p_bootstrap_adjusted, &c.p_theory_adjusted};
    for (std::size_t k = 0; k < std::size(numbers); ++k) {
      const std::string& f = fields[6 + k];
      // strtod reads an empty text as 0, so the missing value is made NaN here.
      const double want = f.empty() ? std::nan("") : std::strtod(f.c_str(), nullptr);
      EXPECT_EQ(bits((*numbers[k])[row]), bits(want)) << row << ' ' << f;
    }
  }
  // Catches rows the parser returned beyond those in the text.
  EXPECT_EQ(row, c.value.size());
  // Three series make six ordered pairs; more than 180 rows shows that the loop compared a table
  // of real size.
  EXPECT_GT(row, 6u * 30);
}

}  // namespace
}  // namespace embed
