// Naming the statistics of a sample's test for the results table.
#include "driver/results_rows.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "driver/fit_findings.h"
#include "engine/statistics_row.h"
#include "files/results_table.h"

namespace driver {
namespace {

// "F_tau_min", "F_tau_q05" .. "F_tau_q95", "F_tau_max" for the order statistics 0 .. 20.
std::string order_statistic_name(int j) {
  if (j == 0) return "F_tau_min";
  if (j == engine::kNumQuantiles - 1) return "F_tau_max";
  char name[16];
  // Only j = 1 .. kNumQuantiles - 2 comes here, as the two ends returned above: j = 1 gives
  // F_tau_q05 and j = 19 gives F_tau_q95.
  std::snprintf(name, sizeof name, "F_tau_q%02d", 5 * j);
  return name;
}

// "aliased: law Petrol_1", or empty.
std::string aliased_note(std::uint64_t columns, std::span<const std::string> names) {
  const std::string listed = aliased_column_names(columns, names);
  return listed.empty() ? listed : "aliased: " + listed;
}

// The notes of one sample's rows.
struct SampleNotes {
  std::string usual;    // the usual F, and every row when no causing column is left
  std::string summary;  // the order statistics and the mean
  int formed = 0;

  // The split points formed are those of the sample less the ones listed as unformed: of 10 with 3
  // listed, 7 remain and the summary note reads "formed at 7 of 10 split points". When all are
  // formed the summary stays empty.
  SampleNotes(const engine::OwnFitFindings& f, int nsplit, std::span<const std::string> names)
      : usual(aliased_note(f.aliased_columns, names)),
        formed(nsplit - static_cast<int>(f.unformed_taus.size())) {
    if (formed == 0) {
      summary = "no split point formed";
    } else if (formed < nsplit) {
      summary =
          "formed at " + std::to_string(formed) + " of " + std::to_string(nsplit) + " split points";
    }
  }
};

// The search is binary, so unformed_taus must be in ascending order; out of order, a listed split
// point could be missed and its row left without a note.
bool unformed(const engine::OwnFitFindings& f, int tau) {
  return std::binary_search(f.unformed_taus.begin(), f.unformed_taus.end(), tau);
}

// Bit h of unformed_horizons belongs to kHorizonLength[h], in that table's order and not in the
// ascending order of the rows, so the length is first looked up for its bit. A length that is not
// in the table counts as formed.
bool horizon_unformed(const engine::OwnFitFindings& f, int length) {
  for (int h = 0; h < engine::kNumHorizons; ++h) {
    if (engine::kHorizonLength[h] == length) return (f.unformed_horizons >> h & 1u) != 0;
  }
  return false;
}

}  // namespace

void append_result_rows(std::string& out, int window, int first, int last,
                        const engine::SplitTestResult& result, int taumin, int taumax,
                        std::span<const std::string> names, numeric::Precision precision,
                        std::span<const std::string> labels) {
  const engine::OwnFitFindings& f = result.findings;
  const int nsplit = taumax - taumin + 1;
  const SampleNotes notes(f, nsplit, names);
  // With no causing column left nothing is tested, and that is every row's note.
  auto note = [&](std::string why) { return f.no_causing_column ? notes.usual : why; };
  // One row serves the whole sample: window, periods and labels are set once, and add() replaces
  // only the statistic, value, bootstrap p-value and note. Any other field keeps its last setting
  // in the rows that follow.
  files::ResultRow row;
  row.window = window;
  row.first = first;
  row.last = last;
  if (!labels.empty()) {
    // Periods count from 1 and labels from 0, so a sample of periods 1 to 100 takes labels[0] and
    // labels[99]. A list that is not empty must reach as far as last.
    row.labels = files::ResultRow::Labels{labels[static_cast<std::size_t>(first - 1)],
                                          labels[static_cast<std::size_t>(last - 1)]};
  }
  auto add = [&](std::string statistic, int entry, std::string why) {
    row.statistic = std::move(statistic);
    row.value = result.stat[entry];
    row.p_bootstrap = result.pval[entry];
    row.note = note(std::move(why));
    out += files::result_row_text(row, precision);
  };
  // Set for the usual F alone and reset right after its row; left in place, it would be repeated
  // in every later row.
  row.p_theory = result.pval[engine::kUsualFTheoryEntry];
  add("usual_F", engine::kUsualFEntry, notes.usual);
  row.p_theory.reset();
  add("F_tau_mean", engine::kMeanEntry, notes.summary);
  for (int j = 0; j < engine::kNumQuantiles; ++j) {
    add(order_statistic_name(j), engine::quantile_entry(j), notes.summary);
  }
  for (int length : engine::kHorizonsAscending) {
    add("MSE_F_" + std::to_string(length), engine::mse_f_entry(length),
        horizon_unformed(f, length) ? "rank-deficient forecast fit" : "");
  }
  for (int tau = taumin; tau <= taumax; ++tau) {
    add("F_tau_" + std::to_string(tau), engine::split_entry(tau),
        unformed(f, tau) ? "rank-deficient part" : "");
  }
  // This row is a count and not a test, so its bootstrap p-value is NaN. Its note is empty unless
  // no causing column is left.
  if (notes.formed < nsplit) {
    row.statistic = files::kSplitsFormedStatistic;
    row.value = notes.formed;
    row.p_bootstrap = std::numeric_limits<double>::quiet_NaN();
    row.note = note("");
    out += files::result_row_text(row, precision);
  }
}

}  // namespace driver
