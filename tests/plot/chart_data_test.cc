// Picking a chart's series and their notes out of the results rows, and the errors of a chart that
// cannot be drawn.
#include "plot/chart_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace plot {
namespace {

using files::ResultRow;

// Two windows of 10 periods, given out of order, and the full sample of 20,
// with split points 4 to 6.
std::vector<ResultRow> rows_of_a_run() {
  // The p-value tells where a row came from: 0.1 for the full sample, 0.2 for window 1 and 0.3 for
  // window 2. Window 1 spans periods 1 to 10 and window 2 spans 2 to 11. The tests below rely on
  // these numbers.
  std::vector<ResultRow> rows;
  for (const int window : {0, 2, 1}) {
    const int first = window == 0 ? 1 : window;
    const int last = window == 0 ? 20 : window + 9;
    const float p = 0.1f * static_cast<float>(window + 1);
    rows.push_back({window, first, last, "usual_F", 3.0f, p, 0.01f, ""});
    // The value is NaN for all three, yet the full sample's row has a p-value of 0.5, so the table
    // holds a p-value next to a missing statistic.
    rows.push_back({window, first, last, "MSE_F_40", NAN, window == 0 ? 0.5f : NAN, std::nullopt, ""});
    for (int tau = 4; tau <= 6; ++tau) {
      rows.push_back({window, first, last, "F_tau_" + std::to_string(tau), 1.0f, p, std::nullopt, ""});
    }
    rows.push_back({window, first, last, "F_tau_mean", 1.0f, p, std::nullopt, ""});
  }
  return rows;
}

TEST(ChartData, SeriesHoldTheWindowsInPeriodOrderAndTheFullSampleApart) {
  // The statistics are asked for in the opposite order to the table's, and the series must follow
  // the request.
  const ChartData chart = chart_data(rows_of_a_run(), {"F_tau_mean", "MSE_F_40"}, "r.csv", {}, "");
  ASSERT_EQ(chart.series.size(), 2u);
  const Series& mean = chart.series[0];
  EXPECT_EQ(mean.statistic, "F_tau_mean");
  ASSERT_EQ(mean.points.size(), 2u);
  // Window 2 stands before window 1 in the rows, so last = 10 ahead of 11 shows that the points
  // were sorted. Two points from three rows show that window 0 went to full_sample instead.
  EXPECT_EQ(mean.points[0].last, 10);
  EXPECT_FLOAT_EQ(mean.points[0].p, 0.2f);
  EXPECT_EQ(mean.points[1].last, 11);
  EXPECT_FLOAT_EQ(mean.points[1].p, 0.3f);
  EXPECT_FLOAT_EQ(mean.full_sample.value(), 0.1f);
  EXPECT_TRUE(std::isnan(chart.series[1].points[0].p));
  // The length comes from the windows' own periods, 1 to 10, and not from the full sample's 20.
  EXPECT_EQ(chart.window_length, 10);
  EXPECT_TRUE(chart.has_windows());
  EXPECT_EQ(chart.sample_first, 1);
  EXPECT_EQ(chart.sample_last, 20);
  // Without labels a period is shown as its number.
  EXPECT_EQ(chart.period_label(11), "11");
}

TEST(ChartData, LabelsNameThePeriodsAndMustReachTheLastOne) {
  std::vector<std::string> years;
  for (int year = 1961; year <= 1980; ++year) years.push_back(std::to_string(year));
  const ChartData chart = chart_data(rows_of_a_run(), {"usual_F"}, "r.csv", years, "p.csv");
  EXPECT_EQ(chart.period_label(1), "1961");
  EXPECT_EQ(chart.period_label(20), "1980");
  // With 19 labels left, period 20 has none. The chart must be refused even though the labels of
  // the earlier periods are still right.
  years.pop_back();
  // The inner try checks the text and throws again, so that EXPECT_THROW still sees the exception.
  // This way both a missing error and a wrong message fail the test.
  EXPECT_THROW(
      {
        try {
          chart_data(rows_of_a_run(), {"usual_F"}, "r.csv", years, "p.csv");
        } catch (const ChartError& error) {
          EXPECT_STREQ(error.what(), "p.csv: has labels for 19 periods, but the results reach period 20");
          throw;
        }
      },
      ChartError);
}

TEST(ChartData, FullSampleAloneHasNoWindows) {
  std::vector<ResultRow> rows = rows_of_a_run();
  // Leaves the rows of window 0, which is how the table marks the full sample.
  std::erase_if(rows, [](const ResultRow& row) { return row.window != 0; });
  const ChartData chart = chart_data(rows, {"usual_F"}, "r.csv", {}, "");
  EXPECT_FALSE(chart.has_windows());
  EXPECT_TRUE(chart.series[0].points.empty());
  EXPECT_FLOAT_EQ(chart.series[0].full_sample.value(), 0.1f);
}

TEST(ChartData, ChartsThatCannotBeDrawnSayWhy) {
  // The first table has usual_F, so the error names the second statistic asked for. The next has
  // neither, and the error names the first. Numbered F_tau rows that follow each other are listed
  // as a range, while F_tau_7 alone stands by itself.
  const std::pair<std::vector<ResultRow>, std::string> cases[] = {
      {rows_of_a_run(),
       "unknown statistic 'F_tau_q50': r.csv holds usual_F, MSE_F_40, F_tau_4 .. F_tau_6, F_tau_mean"},
      {{{0, 1, 9, "F_tau_7", 1, 0.5f, std::nullopt, ""}}, "unknown statistic 'usual_F': r.csv holds F_tau_7"},
      {{}, "r.csv: holds no results"},
  };
  for (const auto& [rows, message] : cases) {
    try {
      chart_data(rows, {"usual_F", "F_tau_q50"}, "r.csv", {}, "");
      // Reached when nothing was thrown, which would otherwise let the case pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const ChartError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
}

// This program writes a bootstrap p-value between 0 and 1, or NaN. Any other
// number in a row to draw refuses the table, naming the row: clipped to the
// axis it would show a finding the run never made.
TEST(ChartData, PValuesOutsideZeroToOneRefuseTheTable) {
  // The smallest positive float, about 1.4e-45. It is accepted, while its negative is refused, so
  // the limit at 0 holds without any tolerance; -0.0 equals 0 and passes.
  const float tiny = std::numeric_limits<float>::denorm_min();
  const struct {
    int window;
    std::string statistic;
    float p;
    std::string message;  // empty when the table is drawn
  } cases[] = {
      {2, "usual_F", 1e30f,
       "r.csv: window 2, usual_F: bootstrap p-value 1e+30 is not between 0 and 1"},
      {1, "F_tau_mean", FLT_MAX,
       "r.csv: window 1, F_tau_mean: bootstrap p-value 3.4028235e+38 is not between 0 and 1"},
      {0, "usual_F", INFINITY,
       "r.csv: the full sample, usual_F: bootstrap p-value Inf is not between 0 and 1"},
      {2, "usual_F", -INFINITY,
       "r.csv: window 2, usual_F: bootstrap p-value -Inf is not between 0 and 1"},
      {1, "usual_F", 1.0001f,
       "r.csv: window 1, usual_F: bootstrap p-value 1.0001 is not between 0 and 1"},
      {1, "usual_F", -tiny,
       "r.csv: window 1, usual_F: bootstrap p-value -1e-45 is not between 0 and 1"},
      {1, "usual_F", tiny, ""},
      {1, "usual_F", -0.0f, ""},
      {0, "usual_F", 1, ""},
      {1, "usual_F", NAN, ""},
      {1, "MSE_F_40", 1e30f, ""},  // its value is NaN, so is the p-value drawn
      {1, "F_tau_4", 1e30f, ""},   // not drawn
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statistic + " " + std::to_string(c.p));
    std::vector<ResultRow> rows = rows_of_a_run();
    // The run has one row for each window and statistic, so the first match is the row to alter.
    // The assertion guards the write through the iterator against a case that names no row.
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const ResultRow& r) {
      return r.window == c.window && r.statistic == c.statistic;
    });
    ASSERT_NE(row, rows.end());
    row->p_bootstrap = c.p;
    try {
      chart_data(rows, {"usual_F", "F_tau_mean", "MSE_F_40"}, "r.csv", {}, "");
      // Getting here means the table was drawn, which is right just for cases with an empty
      // message. If a case that should be drawn throws instead, the comparison in the handler
      // fails against the empty text.
      EXPECT_EQ(c.message, "") << "no error";
    } catch (const ChartError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(ChartData, WindowsWithoutAValueKeepTheirNotesAndAreCountedByNote) {
  std::vector<ResultRow> rows = {{0, 1, 20, "usual_F", NAN, NAN, NAN, "aliased: law"}};
  // Windows 1 to 8 in order. Windows 3, 5 and 8 are aliased, 2 and 7 rank-deficient, and 6 is NaN
  // without a note. Window 4 has a note and a value as well, so it must not be counted.
  const std::pair<float, std::string> windows[] = {
      {0.5f, ""},           {NAN, "rank-deficient part"}, {NAN, "aliased: law"},
      {0.25f, "formed at 3 of 9 split points"},
      {NAN, "aliased: law"}, {NAN, ""},
      {NAN, "rank-deficient part"}, {NAN, "aliased: law"}};
  for (int w = 1; w <= 8; ++w) {
    const auto& [value, note] = windows[w - 1];
    // A value that is NaN makes the p-value NaN too, whatever the table holds.
    rows.push_back({w, w, w + 9, "usual_F", value, std::isnan(value) ? 0.5f : value, 0.01f, note});
  }
  const ChartData chart = chart_data(rows, {"usual_F"}, "r.csv", {}, "");
  const Series& usual = chart.series.at(0);
  EXPECT_TRUE(std::isnan(usual.full_sample.value()));
  // The full sample's note is kept apart from the windows' notes. Counting it with them would make
  // the aliased count below 4 instead of 3.
  EXPECT_EQ(usual.full_sample_note, "aliased: law");
  ASSERT_EQ(usual.points.size(), 8u);
  EXPECT_TRUE(std::isnan(usual.points[1].p));
  EXPECT_EQ(usual.points[1].note, "rank-deficient part");
  EXPECT_FLOAT_EQ(usual.points[3].p, 0.25f);
  // The commonest note comes first: the rank-deficient one appears earlier, in window 2, but has 2
  // windows against 3. Windows without a note form a group of their own under the empty note.
  const std::vector<NoValueCount> counts = no_value_counts(usual);
  ASSERT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts[0].note, "aliased: law");
  EXPECT_EQ(counts[0].windows, 3);
  EXPECT_EQ(counts[1].note, "rank-deficient part");
  EXPECT_EQ(counts[1].windows, 2);
  EXPECT_EQ(counts[2].note, "");
  EXPECT_EQ(counts[2].windows, 1);
}

TEST(ChartData, SplitsFormedIsNoStatisticToDraw) {
  std::vector<ResultRow> rows = rows_of_a_run();
  // The row is in the table, so the refusal cannot come from the statistic being unknown. It has
  // its own message, which gives the reason.
  rows.push_back({1, 1, 10, "splits_formed", 2, NAN, std::nullopt, ""});
  try {
    chart_data(rows, {"usual_F", "splits_formed"}, "r.csv", {}, "");
    ADD_FAILURE() << "no error";
  } catch (const ChartError& error) {
    EXPECT_STREQ(error.what(),
                 "splits_formed has no p-value to draw: it counts the split points where F(tau) is formed");
  }
  // The list of names offered to the user leaves splits_formed out, although the rows now hold it,
  // because it cannot be drawn.
  EXPECT_EQ(known_statistics(rows), "usual_F, MSE_F_40, F_tau_4 .. F_tau_6, F_tau_mean");
}

}  // namespace
}  // namespace plot
