// What a chart shows: each chosen statistic's p-values through the windows and in the full sample.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/results_table.h"

namespace plot {

// Results that cannot be drawn as asked: an unknown statistic, date labels
// that stop short of the windows.
class ChartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A window's p-value, at the window's last period; NaN when the statistic
// could not be formed, `note` then saying why when the results tell.
struct WindowPoint {
  int last = 0;
  float p = 0;
  std::string note;
};

struct Series {
  std::string statistic;
  std::vector<WindowPoint> points;  // by last period
  std::optional<float> full_sample;
  std::string full_sample_note;
};

// The windows without a value that share a note (empty for none).
struct NoValueCount {
  std::string note;
  int windows = 0;
};

// The windows where the series has no value, counted by note, the most
// frequent note first (on a tie the one met first).
std::vector<NoValueCount> no_value_counts(const Series& series);

struct ChartData {
  std::vector<Series> series;
  // The first window's length; 0 when the results have no windows.
  int window_length = 0;
  // The full sample's first and last period; 0 when the results lack it.
  int sample_first = 0, sample_last = 0;
  // Period t's date label is labels[t - 1]; empty without a periods file.
  std::vector<std::string> labels;

  bool has_windows() const { return window_length > 0; }
  // Period t's date label, or its number without labels.
  std::string period_label(int period) const;
};

// The chart of `statistics` from the rows of the results file `results_file`,
// with the labels of the periods file `periods_file` (both named in
// messages). A row whose value or bootstrap p-value is NaN gives a NaN
// p-value. Throws ChartError for results without rows, for a statistic they
// do not hold (listing those they hold) or that has no p-value, for a
// bootstrap p-value to draw outside 0 to 1 (naming its row), and for labels
// that do not reach every period of the results.
ChartData chart_data(const std::vector<files::ResultRow>& rows,
                     const std::vector<std::string>& statistics, const std::string& results_file,
                     std::vector<std::string> labels, const std::string& periods_file);

// The statistics with p-values the rows hold, in their first order, a run of
// split points told as one entry: "usual_F, F_tau_mean, ..., F_tau_8 .. F_tau_30".
std::string known_statistics(const std::vector<files::ResultRow>& rows);

}  // namespace plot
