// The window p-value file: a header row, then one row of p-values per window.
#pragma once

#include <cstdint>
#include <vector>

#include "files/input_file.h"
#include "numeric/real_type.h"
#include "report/record_writer.h"

namespace files {

inline constexpr const char* kWindowFileName = "quorvantelis_window_pvalues.csv";

// The columns after the window's number, start and end, in file order.
inline constexpr int kWindowSummaryColumns = 29;
enum class WindowColumn : int {
  kMinimum = 0,  // then the 5 % .. 95 % quantiles and the maximum: 21 order statistics
  kMean = 21,
  kUsualFBootstrap = 22,
  kUsualFTheory = 23,
  kMseF5 = 24,  // then MSE-F over 10, 20, 40 and 100 periods
};

// One window's row: its number, first and last period, the 29 summary
// p-values in column order, then one per split point. The p-values are
// numbers of the run's precision: a single-precision run's are floats, held
// exactly, and each field shows its number's exact value.
struct WindowRow {
  std::int32_t window = 0, start = 0, end = 0;
  std::vector<double> pvalues;
};

// The header for the split points taumin .. taumax.
void write_window_header(report::RecordWriter& out, int taumin, int taumax);
void write_window_row(report::RecordWriter& out, const WindowRow& row);

// The split points of a window file and its rows, read back, each p-value
// as the nearest number of the run's `precision`. Throws InputError naming
// the line for a file this program did not write.
struct WindowTable {
  int taumin = 0, taumax = -1;
  std::vector<WindowRow> rows;
};
WindowTable read_window_file(InputFile& file,
                             numeric::Precision precision = numeric::Precision::kSingle);

}  // namespace files
