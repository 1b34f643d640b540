// Period labels read alone and as columns: every form, the normal form of
// each, the frequency of decimal years from their spacing, text kept as
// text, and labels that are no period of the frequency asked.
#include "files/period_label.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace files {
namespace {

// The years 1900 and 2000 test the century rule: a year divisible by 100 leaps only if 400 divides
// it too.
TEST(PeriodLabel, MonthsHaveTheirDaysAndFebruaryLeaps) {
  const struct {
    int year, month, days;
  } cases[] = {{1983, 1, 31}, {1983, 2, 28}, {1984, 2, 29}, {1900, 2, 28}, {2000, 2, 29},
               {1983, 4, 30}, {1983, 12, 31}};
  for (const auto& c : cases) {
    EXPECT_EQ(days_in_month(c.year, c.month), c.days) << c.year << "-" << c.month;
    // Only the February rows tell whether a year leaps, by their 28 or 29 days.
    if (c.month == 2) EXPECT_EQ(leap_year(c.year), c.days == 29) << c.year;
  }
}

TEST(PeriodLabel, ReadsEachFormAndWritesItsNormalForm) {
  struct Case {
    const char* text;
    int frequency;
    std::optional<PeriodLabel> expected;
    const char* normal;
  };
  // Frequency 0 lets the form of the text decide. The fields are year, period, frequency and day:
  // for a daily label the period is the month, and for others the day is 0. A decimal year is
  // rounded to the nearest period: .0833 times 12 is 0.9996, so one period has passed and the
  // month is 2. 1983.99999 rounds to 12 periods and carries into January 1984. At 260 a year,
  // .49615384615 is 129 periods passed, so period 130, and the normal form is again a decimal
  // year.
  const Case cases[] = {
      {"1983-02-01", 0, PeriodLabel{1983, 2, kDaily, 1}, "1983-02-01"},
      {" 2020-02-29 ", 0, PeriodLabel{2020, 2, kDaily, 29}, "2020-02-29"},
      {"1983-02", 0, PeriodLabel{1983, 2, 12, 0}, "1983-02"},
      {"1983Q1", 0, PeriodLabel{1983, 1, 4, 0}, "1983Q1"},
      {"1983 Q4", 0, PeriodLabel{1983, 4, 4, 0}, "1983Q4"},
      {"1983-Q2", 0, PeriodLabel{1983, 2, 4, 0}, "1983Q2"},
      {"1983q3", 0, PeriodLabel{1983, 3, 4, 0}, "1983Q3"},
      {"1983", 0, PeriodLabel{1983, 1, 1, 0}, "1983"},
      // Decimal years need their frequency.
      {"1983.0833", 12, PeriodLabel{1983, 2, 12, 0}, "1983-02"},
      {"1983.0833333333333", 12, PeriodLabel{1983, 2, 12, 0}, "1983-02"},
      {"1983.75", 4, PeriodLabel{1983, 4, 4, 0}, "1983Q4"},
      {"1983", 12, PeriodLabel{1983, 1, 12, 0}, "1983-01"},
      {"1983.99999", 12, PeriodLabel{1984, 1, 12, 0}, "1984-01"},
      {"1991.49615384615", 260, PeriodLabel{1991, 130, 260, 0}, "1991.496153846154"},
      // A first day of a period reads as that period at its frequency.
      {"1983-04-01", 4, PeriodLabel{1983, 2, 4, 0}, "1983Q2"},
      {"1983-02-01", 12, PeriodLabel{1983, 2, 12, 0}, "1983-02"},
      {"1983-01-01", 1, PeriodLabel{1983, 1, 1, 0}, "1983"},
  };
  for (const Case& c : cases) {
    const auto label = parse_period_label(c.text, c.frequency);
    // This must stop the test on a mismatch, because the next line reads the label and an empty
    // one has no value.
    ASSERT_EQ(label, c.expected) << c.text;
    EXPECT_EQ(period_label_text(*label), c.normal) << c.text;
  }
}

TEST(PeriodLabel, RefusesWhatNamesNoPeriod) {
  struct Case {
    const char* text;
    int frequency;
  };
  // A decimal year must lie close to a whole period: .05 times 12 is 0.6, so 1983.05 is no month.
  // A date is taken at a lower frequency only when it opens a period, so 1983-02-01 is no quarter.
  // Month and quarter labels are not turned into each other. Years need four digits, months and
  // days two, and signs and exponents are refused.
  const Case cases[] = {
      {"1983.0833", 0}, {"1983.05", 12}, {"1983-13", 0},   {"1983-02-30", 0}, {"1983-00-10", 0},
      {"1983Q5", 0},    {"1983Q0", 0},   {"83Q1", 0},      {"198", 0},        {"19830", 0},
      {"Jan 1983", 0},  {"", 0},         {"1983-02", 4},   {"1983Q1", 12},    {"1983-02-02", 12},
      {"1983-02-01", 4}, {"1983.5", 1},  {"-1983", 0},     {"1983.5e1", 12},  {"1983-2-1", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_period_label(c.text, c.frequency), std::nullopt)
        << c.text << " at " << c.frequency;
  }
}

// A label without a period becomes an empty text, so the texts keep the positions of the labels.
std::vector<std::string> normal_texts(const PeriodColumn& column) {
  std::vector<std::string> texts;
  for (const auto& period : column.periods) texts.push_back(period ? period_label_text(*period) : "");
  return texts;
}

TEST(PeriodColumn, ReadsOneFormAndTellsItsFrequency) {
  struct Case {
    const char* what;
    std::vector<std::string> labels;
    int asked;
    int frequency;
    std::vector<std::string> normal;
  };
  // Decimal years take their frequency from the smallest step: 1983.5 to 1983.75 is a quarter of a
  // year, so the frequency is 4 although the next step is .75. Dates become months or quarters
  // only if they are firsts that follow each other without a gap, unless a frequency is asked.
  // Gaps in plain years do not matter.
  const Case cases[] = {
      {"months", {"1983-11", "1983-12", "1984-01"}, 0, 12, {"1983-11", "1983-12", "1984-01"}},
      {"quarters in every form", {"1983Q3", "1983 Q4", "1984-Q1"}, 0, 4,
       {"1983Q3", "1983Q4", "1984Q1"}},
      {"years", {"1983", "1984", "1986"}, 0, 1, {"1983", "1984", "1986"}},
      {"R's monthly time(), January written as a plain year",
       {"1983.83333333333", "1983.91666666667", "1984", "1984.08333333333"}, 0, 12,
       {"1983-11", "1983-12", "1984-01", "1984-02"}},
      {"quarterly decimal years to 4 places", {"1959.25", "1959.5", "1959.75", "1960"}, 0, 4,
       {"1959Q2", "1959Q3", "1959Q4", "1960Q1"}},
      {"decimal years with a gap take the smallest step", {"1983.5", "1983.75", "1984.5"}, 0, 4,
       {"1983Q3", "1983Q4", "1984Q3"}},
      {"decimal years at the frequency asked", {"1983", "1983.5", "1984"}, 12, 12,
       {"1983-01", "1983-07", "1984-01"}},
      {"dates on the first of each month are months", {"1983-11-01", "1983-12-01", "1984-01-01"},
       0, 12, {"1983-11", "1983-12", "1984-01"}},
      {"dates on the first of each quarter are quarters",
       {"1983-07-01", "1983-10-01", "1984-01-01"}, 0, 4, {"1983Q3", "1983Q4", "1984Q1"}},
      {"dates on the first of a month with a gap stay days",
       {"1983-11-01", "1983-12-01", "1984-02-01"}, 0, kDaily,
       {"1983-11-01", "1983-12-01", "1984-02-01"}},
      {"days", {"2020-01-31", "2020-02-29", "2020-03-31"}, 0, kDaily,
       {"2020-01-31", "2020-02-29", "2020-03-31"}},
      {"dates with gaps read as months when asked", {"1983-11-01", "1984-02-01"}, 12, 12,
       {"1983-11", "1984-02"}},
      {"empty labels are passed over", {"1983Q1", "", "1983Q2", " "}, 0, 4,
       {"1983Q1", "", "1983Q2", ""}},
  };
  for (const Case& c : cases) {
    const PeriodColumn column = read_period_column(c.labels, c.asked);
    EXPECT_EQ(column.frequency, c.frequency) << c.what;
    // A value of -1 means that no label is off the frequency.
    EXPECT_EQ(column.off_frequency, -1) << c.what;
    EXPECT_EQ(normal_texts(column), c.normal) << c.what;
  }
}

TEST(PeriodColumn, KeepsTextThatIsNoOneForm) {
  // One label of another form, such as "total" after a quarter, makes the whole column text. Plain
  // small numbers are no years, and a column of empty labels has no form to tell a frequency from.
  const std::vector<std::vector<std::string>> columns = {
      {"1", "2", "3"},
      {"1983Q1", "1983-02"},
      {"1983-01", "1983"},
      {"Jan, 01", "Feb, 01"},
      {"1983.1", "1983.37", "1983.5"},  // no whole fraction of a year apart
      {"1983.5"},                       // one decimal year tells no step
      {"1983Q1", "total"},
      {"", ""},
  };
  for (const std::vector<std::string>& labels : columns) {
    const PeriodColumn column = read_period_column(labels);
    EXPECT_EQ(column.frequency, 0) << labels.front();
    // The list of periods is then empty and not a list of empty entries, so the frequency must be
    // looked at before a period is taken by its row.
    EXPECT_TRUE(column.periods.empty()) << labels.front();
  }
}

TEST(PeriodColumn, PointsAtTheFirstLabelOffTheFrequencyAsked) {
  struct Case {
    std::vector<std::string> labels;
    int asked;
    int off;
  };
  // The position counts from 0 and includes empty labels, which are themselves never off: in "",
  // "a", "b" the first one off is at 1. In the first column .13 times 12 is 1.56, too far from a
  // whole month, so position 2 is off.
  const Case cases[] = {
      {{"1983", "1983.0833", "1983.13"}, 12, 2},
      {{"1983-01", "1983-02"}, 4, 0},
      {{"1983-01-01", "1983-02-15"}, 12, 1},
      {{"", "a", "b"}, 1, 1},
      {{"1983Q1", "1983Q2"}, 4, -1},
  };
  for (const Case& c : cases) {
    const PeriodColumn column = read_period_column(c.labels, c.asked);
    EXPECT_EQ(column.off_frequency, c.off) << c.labels[1];
    // The frequency asked is kept even when a label does not fit, so only off_frequency tells that
    // the column failed.
    EXPECT_EQ(column.frequency, c.asked) << c.labels[1];
  }
}

}  // namespace
}  // namespace files
