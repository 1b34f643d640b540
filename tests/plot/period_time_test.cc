// Date labels read as a year and its share gone: the four forms, and texts that are none of them.
#include "plot/period_time.h"

#include <gtest/gtest.h>

#include <string>

namespace plot {
namespace {

TEST(PeriodTime, FourFormsGiveTheYearAndTheShareGone) {
  const struct {
    const char* label;
    int year;
    double fraction;
  } cases[] = {
      {"1983", 1983, 0},          {"1983Q1", 1983, 0},         {"1983Q4", 1983, 0.75},
      {"1983-01", 1983, 0},       {"1983-02", 1983, 1 / 12.0}, {"1983-12", 1983, 11 / 12.0},
      {"1983-01-01", 1983, 0},    {"1983-02-01", 1983, 31 / 365.0},
      {"1984-03-01", 1984, 60 / 366.0},  // a leap year
      {"1900-03-01", 1900, 59 / 365.0},  // no leap year
      {"2000-12-31", 2000, 365 / 366.0}, {"0001", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<PeriodTime> time = period_time(c.label);
    ASSERT_TRUE(time.has_value());
    EXPECT_EQ(time->year, c.year);
    EXPECT_DOUBLE_EQ(time->fraction, c.fraction);
  }
}

TEST(PeriodTime, OtherTextsAreNoDates) {
  for (const char* label : {"", "83", "198", "19830", "0000", "1983Q0", "1983Q5", "1983q1", "1983Q12",
                            "1983-00", "1983-13", "1983-1", "1983-02-29", "1983-04-31", "1983-02-00",
                            "1983-02-1", "1983-02-011", "1983/02", "1983-+2", "-983", "+983", "1983 ",
                            " 1983", "1983-02-01T00", "week 3", "1983M02"}) {
    EXPECT_FALSE(period_time(label).has_value()) << "'" << label << "'";
  }
}

}  // namespace
}  // namespace plot
