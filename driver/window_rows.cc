// Window rows in the window file's column order.
#include "driver/window_rows.h"

#include <array>

namespace driver {
namespace {

// Summary entries in the order of the window file's columns 4 to 32.
constexpr int kSummaryColumns = engine::kNumQuantiles + 3 + engine::kNumHorizons;
// Stops the build when the engine's quantile and horizon counts no longer add up to the file's
// summary columns.
static_assert(kSummaryColumns == files::kWindowSummaryColumns);

// The position in the result is the file's column order and the value is the index into pval, so
// reordering these steps would put p-values under the wrong columns.
constexpr std::array<int, kSummaryColumns> file_entries() {
  std::array<int, kSummaryColumns> entries{};
  int c = 0;
  for (int j = 0; j < engine::kNumQuantiles; ++j) entries[c++] = engine::quantile_entry(j);
  entries[c++] = engine::kMeanEntry;
  entries[c++] = engine::kUsualFEntry;
  entries[c++] = engine::kUsualFTheoryEntry;
  for (int length : engine::kHorizonsAscending) entries[c++] = engine::mse_f_entry(length);
  return entries;
}

constexpr std::array<int, kSummaryColumns> kFileEntries = file_entries();

}  // namespace

void write_window_row(report::RecordWriter& window_file, const api::SampleResult& window,
                      files::WindowRow& row) {
  row.window = window.window;
  row.start = window.first;
  row.end = window.last;
  // The caller's row may hold an earlier window's values, and the loops below only append.
  row.pvalues.clear();
  for (int entry : kFileEntries)
    row.pvalues.push_back(static_cast<double>(window.test.pval[entry]));
  // Both ends are included: taumin = 10 and taumax = 12 append three values after the summary, so
  // the row's length varies with the window.
  for (int tau = window.taumin; tau <= window.taumax; ++tau) {
    row.pvalues.push_back(static_cast<double>(window.test.pval[engine::split_entry(tau)]));
  }
  files::write_window_row(window_file, row);
}

}  // namespace driver
