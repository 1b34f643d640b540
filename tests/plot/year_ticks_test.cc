// Year ticks: the first period of each year, and a round step of years whose labels fit.
#include "plot/year_ticks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plot {
namespace {

std::vector<int> periods_of(const std::vector<YearStart>& starts) {
  std::vector<int> periods;
  for (const YearStart& start : starts) periods.push_back(start.period);
  return periods;
}

std::vector<int> years_of(const std::vector<YearStart>& starts) {
  std::vector<int> years;
  for (const YearStart& start : starts) years.push_back(start.year);
  return years;
}

// Labels of `per_year` periods a year from January 1980, monthly or quarterly.
std::vector<std::string> dated(int periods, int per_year) {
  std::vector<std::string> labels;
  for (int t = 0; t < periods; ++t) {
    const int year = 1980 + t / per_year, part = t % per_year + 1;
    char text[16];
    if (per_year == 12) std::snprintf(text, sizeof text, "%d-%02d", year, part);
    if (per_year == 4) std::snprintf(text, sizeof text, "%dQ%d", year, part);
    labels.push_back(text);
  }
  return labels;
}

TEST(YearTicks, YearsStartWhereTheYearChanges) {
  const std::vector<std::string> monthly = dated(40, 12);
  const auto label = [&](const std::vector<std::string>& labels) {
    return [&labels](int t) { return labels[static_cast<std::size_t>(t - 1)]; };
  };
  // From period 1 (January 1980): its year starts there.
  EXPECT_EQ(periods_of(year_starts(1, 40, label(monthly))), (std::vector<int>{1, 13, 25, 37}));
  EXPECT_EQ(years_of(year_starts(1, 40, label(monthly))), (std::vector<int>{1980, 1981, 1982, 1983}));
  // From period 13 (January 1981): period 12 tells that a year starts.
  EXPECT_EQ(periods_of(year_starts(13, 30, label(monthly))), (std::vector<int>{13, 25}));
  EXPECT_EQ(periods_of(year_starts(14, 30, label(monthly))), (std::vector<int>{25}));
  // Daily labels with gaps: the first trading day of the year starts it.
  const std::vector<std::string> daily = {"1991-12-30", "1991-12-31", "1992-01-02", "1992-01-03",
                                          "1992-12-31", "1993-01-04"};
  EXPECT_EQ(periods_of(year_starts(1, 6, label(daily))), (std::vector<int>{3, 6}));
  // A daily series from mid-year: its first period starts no year.
  EXPECT_EQ(periods_of(year_starts(1, 2, label(daily))), (std::vector<int>{}));
  // Free text, or years that go back: no year ticks.
  const std::vector<std::string> free = {"1980", "1981", "later", "1983"};
  EXPECT_TRUE(year_starts(1, 4, label(free)).empty());
  EXPECT_EQ(periods_of(year_starts(1, 2, label(free))), (std::vector<int>{1, 2}));
  const std::vector<std::string> back = {"1980", "1981", "1979"};
  EXPECT_TRUE(year_starts(1, 3, label(back)).empty());
}

TEST(YearTicks, StepOfYearsLeavesRoomForEachLabel) {
  struct Case {
    int years, per_year;
    double pixels_per_period;
    std::vector<int> years_ticked;
  };
  const Case cases[] = {
      {5, 12, 10, {1980, 1981, 1982, 1983, 1984}},  // 120 px a year
      {5, 12, 3, {1980, 1982, 1984}},                // 36 px a year: too close for a label and a gap
      {30, 4, 5, {1980, 1985, 1990, 1995, 2000, 2005}},  // 20 px a year; 2 years a tick, too many
      {12, 4, 40, {1980, 1982, 1984, 1986, 1988, 1990}},  // twelve years fit, but more than ten ticks
      {2, 12, 1, {1980}},                            // no room for two: one year's label
      {1, 12, 10, {}},                               // one year start: ticks by period instead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.years * 100 + c.per_year);
    const std::vector<std::string> labels = dated(c.years * c.per_year, c.per_year);
    const std::vector<YearStart> starts =
        year_starts(1, static_cast<int>(labels.size()),
                    [&](int t) { return labels[static_cast<std::size_t>(t - 1)]; });
    EXPECT_EQ(years_of(year_ticks(starts, c.pixels_per_period, 34)), c.years_ticked);
  }
}

}  // namespace
}  // namespace plot
