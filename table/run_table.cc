// Gathering a run's rows into the table's cells and stating the test in its caption.
#include "table/run_table.h"

#include <algorithm>
#include <map>

#include "files/run_description.h"
#include "table/table_options.h"

namespace table {
namespace {

// Turns result rows into a table with one row per sample, under a caption that states the test.
// run_table groups the rows by window, checks that the full sample and the asked statistics are
// there, and only then builds the caption and cells. The sample maps point into the caller's rows,
// and windows and samples run in parallel, so one index means the same sample in both.
std::string period_text(const RunDescription& run, int period) {
  if (run.labels.empty() || period > static_cast<int>(run.labels.size())) {
    return std::to_string(period);
  }
  return run.labels[static_cast<std::size_t>(period - 1)];
}

// A sample's rows by statistic.
using SampleRows = std::map<std::string, const files::ResultRow*, std::less<>>;

std::vector<std::string> caption(const std::vector<SampleRows>& samples,
                                 const std::vector<int>& windows, const RunDescription& run) {
  // A sample is never empty, since run_table makes one only when it has a row to put in it.
  const files::ResultRow& full = *samples.front().begin()->second;
  // P leaves out the augmenting lags: numlag 3 with augment 1 gives P = 2. The sample counts both
  // its ends, so periods 1 to 100 give n = 100.
  std::vector<std::string> lines = {
      files::null_hypothesis(run.dependent, run.causes),
      "lags: P = " + std::to_string(run.numlag - run.augment) + " of " + run.dependent +
          ", Q = " + std::to_string(run.cause_lags) + " of " + files::listed(run.causes) +
          (run.augment > 0 ? ", and " + files::augmentation_words(run.augment) : ""),
      "sample: " + period_text(run, full.first) + " to " + period_text(run, full.last) +
          ", n = " + std::to_string(full.last - full.first + 1),
      "bootstrap: " + std::string(files::bootstrap_kind(run.wild)) +
          ", numsim = " + std::to_string(run.numsim)};
  if (windows.size() > 1) {
    const files::ResultRow& first = *samples[1].begin()->second;
    // The length is that of the first rolling window. The full sample is not counted: windows 0, 1
    // and 2 are stated as 2.
    lines.push_back(files::rolling_windows(first.last - first.first + 1) + ": " +
                    std::to_string(windows.size() - 1) + " (window 0 is the full sample)");
  }
  return lines;
}

}  // namespace

RunTable run_table(const std::vector<files::ResultRow>& rows, const RunDescription& run,
                   const std::vector<std::string>& statistics) {
  std::vector<int> windows;
  std::vector<SampleRows> samples;
  for (const files::ResultRow& row : rows) {
    // Compares with the previous row only, so a window's rows must stand together: 0, 0, 1 gives
    // two samples, but 0, 1, 0 gives three.
    if (windows.empty() || windows.back() != row.window) {
      windows.push_back(row.window);
      samples.emplace_back();
    }
    // If a statistic comes twice in a sample, emplace keeps the first row.
    samples.back().emplace(row.statistic, &row);
  }
  // Window 0 must come first, because caption reads samples.front() as the full sample.
  if (windows.empty() || windows.front() != 0) {
    throw files::InputError(std::string(files::kResultsFileName) + ": has no full sample's rows");
  }
  for (const std::string& statistic : statistics) {
    // One sample with the statistic is enough; the others get empty cells below.
    if (std::none_of(samples.begin(), samples.end(),
                     [&](const SampleRows& s) { return s.contains(statistic); })) {
      throw UsageError("--statistics: no sample of " + std::string(files::kResultsFileName) +
                       " has the statistic '" + statistic + "'");
    }
  }
  RunTable table;
  table.caption = caption(samples, windows, run);
  table.columns = {"window", "first", "last"};
  for (const std::string& statistic : statistics) {
    table.columns.push_back(statistic);
    table.columns.push_back(statistic + "_p_bootstrap");
    // The cells below are pushed on the same condition; were the two to differ, values would slip
    // under the wrong headings.
    if (statistic == "usual_F") table.columns.push_back(statistic + "_p_F");
  }
  auto number = [](double value) { return files::shortest_text(value); };
  for (std::size_t s = 0; s < samples.size(); ++s) {
    const files::ResultRow& any = *samples[s].begin()->second;
    std::vector<std::string> cells = {std::to_string(windows[s]), period_text(run, any.first),
                                      period_text(run, any.last)};
    for (const std::string& statistic : statistics) {
      const auto found = samples[s].find(statistic);
      const files::ResultRow* row = found == samples[s].end() ? nullptr : found->second;
      cells.push_back(row ? number(row->value) : "");
      cells.push_back(row ? number(row->p_bootstrap) : "");
      if (statistic == "usual_F") {
        // p_theory can be absent even when the row is there; an empty cell keeps the row at full
        // width.
        cells.push_back(row && row->p_theory ? number(*row->p_theory) : "");
      }
    }
    table.rows.push_back(std::move(cells));
  }
  return table;
}

}  // namespace table
