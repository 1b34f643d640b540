// Picking the chosen statistics' p-values out of the results rows.
#include "plot/chart_data.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace plot {
namespace {

// Turns results rows into one Series per requested statistic: rows of window 0 give the
// full-sample value, the others a point each. chart_data first rejects empty results and labels
// that stop short, then takes the sample's range and the window length from the rows of all
// statistics, then goes through the rows again for each chosen statistic. no_value_counts works on
// a finished series, and known_statistics words the list for the unknown-statistic error. What
// cannot be drawn throws ChartError, so a half-filled chart is not returned.
constexpr std::string_view kSplitPrefix = "F_tau_";

// The split point of "F_tau_17", or -1 for another statistic.
int split_point(const std::string& statistic) {
  if (!statistic.starts_with(kSplitPrefix) || statistic.size() == kSplitPrefix.size()) return -1;
  const std::string digits = statistic.substr(kSplitPrefix.size());
  // At most six digits, so std::stoi cannot overflow. Names such as "F_tau_mean" or "F_tau_q50"
  // fail the digit test and count as ordinary statistics.
  if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(digits);
}

// A p-value of a statistic that was not formed means nothing, whatever the
// table holds. The table is read in single precision, so the cast is exact.
float drawn_p(const files::ResultRow& row) {
  return std::isnan(row.value) ? NAN : static_cast<float>(row.p_bootstrap);
}

// The p-values this program writes are shares of bootstrap draws, or NaN.
// Any other number means the table was changed by hand or broken: clipped to
// the axis, it would show a finding the run never made.
void check_p_value(const files::ResultRow& row, float p, const std::string& results_file) {
  // NaN needs its own test: it stands for a missing value and is let through, but every comparison
  // with it is false.
  if (std::isnan(p) || (p >= 0 && p <= 1)) return;
  const std::string where =
      row.window == 0 ? "the full sample" : "window " + std::to_string(row.window);
  throw ChartError(results_file + ": " + where + ", " + row.statistic + ": bootstrap p-value " +
                   files::shortest_text(p) + " is not between 0 and 1");
}

Series series_of(const std::vector<files::ResultRow>& rows, const std::string& statistic,
                 const std::string& results_file) {
  // Refused before the rows are searched, so the message is the same whether or not the table
  // holds this statistic.
  if (statistic == files::kSplitsFormedStatistic) {
    throw ChartError(statistic +
                     " has no p-value to draw: it counts the split points where F(tau) is formed");
  }
  Series series{statistic, {}, std::nullopt, {}};
  bool found = false;
  for (const files::ResultRow& row : rows) {
    if (row.statistic != statistic) continue;
    found = true;
    const float p = drawn_p(row);
    check_p_value(row, p, results_file);
    if (row.window == 0) {
      // Of several rows for window 0 the last in table order counts, while repeated window rows
      // each add a point.
      series.full_sample = p;
      series.full_sample_note = row.note;
    } else {
      series.points.push_back({row.last, p, row.note});
    }
  }
  if (!found) {
    throw ChartError("unknown statistic '" + statistic + "': " + results_file + " holds " +
                     known_statistics(rows));
  }
  // Puts the points in time order whatever the table's order; windows that end in the same period
  // keep the order of their rows.
  std::stable_sort(series.points.begin(), series.points.end(),
                   [](const WindowPoint& a, const WindowPoint& b) { return a.last < b.last; });
  return series;
}

// Looks at the rows of all statistics. The lowest window number sets the length, both ends
// counted: periods 13 to 52 give 40. Without window rows the length stays 0, which has_windows()
// reads as a full-sample chart.
void take_sample_and_window(const std::vector<files::ResultRow>& rows, ChartData& chart) {
  int first_window = INT_MAX;
  for (const files::ResultRow& row : rows) {
    if (row.window == 0) {
      chart.sample_first = row.first;
      chart.sample_last = row.last;
    } else if (row.window < first_window) {
      first_window = row.window;
      chart.window_length = row.last - row.first + 1;
    }
  }
}

int last_period(const std::vector<files::ResultRow>& rows) {
  int last = 0;
  for (const files::ResultRow& row : rows) last = std::max(last, row.last);
  return last;
}

}  // namespace

std::string ChartData::period_label(int period) const {
  if (labels.empty()) return std::to_string(period);
  // The period must lie in 1 to labels.size(); for periods taken from the rows, the check in
  // chart_data ensures the upper end.
  return labels[static_cast<std::size_t>(period - 1)];
}

std::vector<NoValueCount> no_value_counts(const Series& series) {
  std::vector<NoValueCount> counts;
  for (const WindowPoint& point : series.points) {
    if (!std::isnan(point.p)) continue;
    // New notes go to the end, so counts are in the order first met, which the stable sort keeps
    // on a tie: notes A, B, B, A, C give A 2, B 2, C 1.
    const auto same = std::find_if(counts.begin(), counts.end(), [&](const NoValueCount& count) {
      return count.note == point.note;
    });
    if (same == counts.end()) {
      counts.push_back({point.note, 1});
    } else {
      ++same->windows;
    }
  }
  std::stable_sort(counts.begin(), counts.end(), [](const NoValueCount& a, const NoValueCount& b) {
    return a.windows > b.windows;
  });
  return counts;
}

ChartData chart_data(const std::vector<files::ResultRow>& rows,
                     const std::vector<std::string>& statistics, const std::string& results_file,
                     std::vector<std::string> labels, const std::string& periods_file) {
  if (rows.empty()) throw ChartError(results_file + ": holds no results");
  const int last = last_period(rows);
  // last_period starts from 0, so the cast to an unsigned type never meets a negative number.
  if (!labels.empty() && static_cast<std::size_t>(last) > labels.size()) {
    throw ChartError(periods_file + ": has labels for " + std::to_string(labels.size()) +
                     " periods, but the results reach period " + std::to_string(last));
  }
  ChartData chart;
  chart.labels = std::move(labels);
  take_sample_and_window(rows, chart);
  for (const std::string& statistic : statistics) {
    chart.series.push_back(series_of(rows, statistic, results_file));
  }
  return chart;
}

std::string known_statistics(const std::vector<files::ResultRow>& rows) {
  std::vector<std::string> names;
  int tau_min = INT_MAX, tau_max = -1;
  for (const files::ResultRow& row : rows) {
    const int tau = split_point(row.statistic);
    if (tau >= 0) {
      // Adds one empty name to hold the place of all split points; tau_max is no longer negative
      // after this row, so it happens once. The range is known only when all rows are read, so the
      // loop below fills it in.
      if (tau_max < 0) names.emplace_back();  // where the split points are told
      tau_min = std::min(tau_min, tau);
      tau_max = std::max(tau_max, tau);
    } else if (row.statistic != files::kSplitsFormedStatistic &&
               std::find(names.begin(), names.end(), row.statistic) == names.end()) {
      names.push_back(row.statistic);
    }
  }
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ", ";
    if (!name.empty()) {
      text += name;
    } else if (tau_min == tau_max) {
      text += std::string(kSplitPrefix) + std::to_string(tau_min);
    } else {
      text += std::string(kSplitPrefix) + std::to_string(tau_min) + " .. " +
              std::string(kSplitPrefix) + std::to_string(tau_max);
    }
  }
  return text;
}

}  // namespace plot
