// The windows without a value: grouped by the reason the results give, marked in rows above the
// plot.
#pragma once

#include <string>
#include <vector>

#include "plot/chart_data.h"

namespace plot {

// The windows of some series without a value for one reason.
struct NoValueReason {
  std::string note;                 // empty when the results give none
  bool others = false;              // the rarest reasons together
  std::vector<int> periods;         // the windows' last periods, ascending, each once
  std::vector<std::size_t> series;  // the series so marked, by index, ascending
};

// A row per note over all the series, the one of the most windows first (on
// a tie the note met first); beyond three rows the rarest notes share the
// last, `others`. A window that lacks a value in two series for the same
// note counts once.
std::vector<NoValueReason> no_value_reasons(const ChartData& chart);

// The legend's line for the row: "no value in 3 windows: aliased: law",
// "NaN in 2 windows" without a note, "no value in 4 other windows".
std::string no_value_reason_line(const NoValueReason& reason);

// Spans of consecutive periods, first and last, each a single mark.
struct PeriodRun {
  int first = 0, last = 0;
};
std::vector<PeriodRun> period_runs(const std::vector<int>& periods);

}  // namespace plot
