// Gathering the windows without a value by reason, across the series.
#include "plot/no_value_marks.h"

#include <algorithm>
#include <cmath>

#include "files/input_file.h"
#include "plot/chart_style.h"

namespace plot {
namespace {

// Collects the windows whose p-value is NaN, over all the series, into one row per distinct note,
// orders the rows by how many windows they cover and folds the excess into a last shared row.
// Sorting has to come before folding, because the fold takes whatever stands at the end. Each
// row's periods stay ascending and free of duplicates, so their number is the number of windows
// and neighbours can be joined into spans.
constexpr std::size_t kMostReasonRows = 3;

template <typename T>
void add_once(std::vector<T>& sorted, T value) {
  // The binary search needs `sorted` to be in order already; inserting at the place found keeps it
  // so for the next call.
  const auto at = std::lower_bound(sorted.begin(), sorted.end(), value);
  if (at == sorted.end() || *at != value) sorted.insert(at, value);
}

// The reference points into `reasons`, so the next call that adds a row may invalidate it.
NoValueReason& reason_for(std::vector<NoValueReason>& reasons, const std::string& note) {
  const auto same = std::find_if(reasons.begin(), reasons.end(),
                                 [&](const NoValueReason& reason) { return reason.note == note; });
  if (same != reasons.end()) return *same;
  reasons.push_back({note, false, {}, {}});
  return reasons.back();
}

// The rows from the last kept one on, as one.
void merge_rarest(std::vector<NoValueReason>& reasons) {
  if (reasons.size() <= kMostReasonRows) return;
  NoValueReason others{"", true, {}, {}};
  // With five rows, rows 0 and 1 stay and rows 2, 3 and 4 become one; a period found in several of
  // them counts once.
  for (std::size_t i = kMostReasonRows - 1; i < reasons.size(); ++i) {
    for (int period : reasons[i].periods) add_once(others.periods, period);
    for (std::size_t series : reasons[i].series) add_once(others.series, series);
  }
  reasons.resize(kMostReasonRows - 1);
  reasons.push_back(std::move(others));
}

}  // namespace

std::vector<NoValueReason> no_value_reasons(const ChartData& chart) {
  std::vector<NoValueReason> reasons;
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    for (const WindowPoint& point : chart.series[i].points) {
      if (!std::isnan(point.p)) continue;
      NoValueReason& reason = reason_for(reasons, point.note);
      add_once(reason.periods, point.last);
      add_once(reason.series, i);
    }
  }
  std::stable_sort(reasons.begin(), reasons.end(),
                   [](const NoValueReason& a, const NoValueReason& b) {
                     return a.periods.size() > b.periods.size();
                   });
  merge_rarest(reasons);
  return reasons;
}

std::string no_value_reason_line(const NoValueReason& reason) {
  const int windows = static_cast<int>(reason.periods.size());
  if (reason.others) return "no value in " + files::counted(windows, "other window");
  if (reason.note.empty()) return "NaN in " + files::counted(windows, "window");
  return "no value in " + files::counted(windows, "window") + ": " + shown_note(reason.note);
}

std::vector<PeriodRun> period_runs(const std::vector<int>& periods) {
  std::vector<PeriodRun> runs;
  for (int period : periods) {
    // Periods 3, 4, 5, 9 give the runs 3 to 5 and 9 to 9.
    if (!runs.empty() && runs.back().last + 1 == period) {
      runs.back().last = period;
    } else {
      runs.push_back({period, period});
    }
  }
  return runs;
}

}  // namespace plot
