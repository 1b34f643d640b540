// Writing the pairs' tables.
#include "pairs/pairs_tables.h"

#include <cmath>

#include "engine/statistics_row.h"

namespace pairs {
namespace {

// Turns the outcome of a run into the text of two CSV tables, one with a line per result row and
// one with a line per pair. Both line makers take a half-open range of pairs and add no header, so
// the texts of adjoining ranges, joined in order, equal the whole table. Row j of pair i is read
// together with entry [i][j] of the adjusted p-values, so both must keep the same order. For the
// summary, a pair's full-sample rows are first found by index, then formatted, and its windows are
// counted against this level.
constexpr double kLevel = 0.05;

std::string pair_fields(const PairsOutcome& o, std::size_t i) {
  const Pair& pair = o.series.pairs[i];
  return files::csv_field(o.series.names[static_cast<std::size_t>(pair.dependent)]) + ',' +
         files::csv_field(o.series.names[static_cast<std::size_t>(pair.cause)]);
}

// The full sample's rows of one pair that the summary reads.
struct FullSampleRows {
  // Indices into the pair's rows, with -1 for a statistic that has no full-sample row; the
  // formatting turns that into empty fields.
  int usual = -1;
  int mean = -1;
  int mse = -1;
  int horizon = 0;
  int windows = 0;
};

// One pass over the rows. The highest window number met stands for the number of windows, which
// holds while windows are numbered from 1 without gaps; window 0 is the full sample.
FullSampleRows full_sample_rows(const std::vector<files::ResultRow>& rows) {
  FullSampleRows f;
  for (int j = 0; j < static_cast<int>(rows.size()); ++j) {
    const files::ResultRow& r = rows[static_cast<std::size_t>(j)];
    f.windows = std::max(f.windows, r.window);
    if (r.window != 0) continue;
    if (r.statistic == "usual_F") f.usual = j;
    if (r.statistic == "F_tau_mean") f.mean = j;
    for (int length : engine::kHorizonsAscending) {
      // A horizon whose value is NaN was not formed and is passed over. A later row replaces an
      // earlier one, so the horizon kept is the longest as long as the rows come in ascending
      // horizons.
      if (r.statistic == "MSE_F_" + std::to_string(length) && !std::isnan(r.value)) {
        f.mse = j;
        f.horizon = length;
      }
    }
  }
  return f;
}

int windows_below(const PairsOutcome& o, std::size_t i, const std::string& statistic) {
  const std::vector<files::ResultRow>& rows = o.results[i].rows;
  int count = 0;
  for (std::size_t j = 0; j < rows.size(); ++j) {
    // The comparison is strict, so a p-value of exactly 0.05 is not counted, and neither is NaN,
    // which compares false.
    if (rows[j].window > 0 && rows[j].statistic == statistic && judging_p_value(o, i, j) < kLevel) {
      ++count;
    }
  }
  return count;
}

// The statistic of `row`, its bootstrap p-value and that adjusted; empty
// fields for no row.
std::string statistic_fields(const PairsOutcome& o, std::size_t i, int row, bool with_theory) {
  // The commas must match the fields written below: five fields with theory take four commas,
  // three without it take two.
  if (row < 0) return with_theory ? ",,,," : ",,";
  const auto j = static_cast<std::size_t>(row);
  const files::ResultRow& r = o.results[i].rows[j];
  std::string text = files::shortest_text(r.value, o.precision) + ',';
  if (o.bootstrapped) text += files::shortest_text(r.p_bootstrap, o.precision);
  if (with_theory) text += ',' + (r.p_theory ? files::shortest_text(*r.p_theory, o.precision) : "");
  text += ',';
  if (o.bootstrapped) text += adjusted_text(o.adjusted.bootstrap[i][j]);
  if (with_theory) text += ',' + (r.p_theory ? adjusted_text(o.adjusted.theory[i][j]) : "");
  return text;
}

}  // namespace

double judging_p_value(const PairsOutcome& o, std::size_t pair, std::size_t row) {
  return o.bootstrapped ? o.adjusted.bootstrap[pair][row] : o.adjusted.theory[pair][row];
}

std::string pairs_results_text(const PairsOutcome& o) {
  return kPairsResultsHeader + pairs_results_lines(o, 0, o.results.size());
}

// Appended field by field: the table of thousands of pairs is made while
// the CPUs that tested them wait.
std::string pairs_results_lines(const PairsOutcome& o, std::size_t first, std::size_t end) {
  std::string text;
  auto field = [&](const std::string& value) { text.append(value).push_back(','); };
  for (std::size_t i = first; i < end; ++i) {
    const std::string names = pair_fields(o, i);
    const std::vector<files::ResultRow>& rows = o.results[i].rows;
    for (std::size_t j = 0; j < rows.size(); ++j) {
      const files::ResultRow& r = rows[j];
      field(names);
      field(std::to_string(r.window));
      field(std::to_string(r.first));
      field(std::to_string(r.last));
      field(r.statistic);
      field(files::shortest_text(r.value, o.precision));
      field(o.bootstrapped ? files::shortest_text(r.p_bootstrap, o.precision) : std::string());
      field(r.p_theory ? files::shortest_text(*r.p_theory, o.precision) : std::string());
      field(o.bootstrapped ? adjusted_text(o.adjusted.bootstrap[i][j]) : std::string());
      field(r.p_theory ? adjusted_text(o.adjusted.theory[i][j]) : std::string());
      text.append(r.note).push_back('\n');
    }
  }
  return text;
}

std::string pairs_summary_text(const PairsOutcome& o) {
  return kPairsSummaryHeader + pairs_summary_lines(o, 0, o.results.size());
}

std::string pairs_summary_lines(const PairsOutcome& o, std::size_t first, std::size_t end) {
  std::string text;
  for (std::size_t i = first; i < end; ++i) {
    const FullSampleRows f = full_sample_rows(o.results[i].rows);
    text += pair_fields(o, i) + ',' + statistic_fields(o, i, f.usual, true) + ',' +
            statistic_fields(o, i, f.mean, false) + ',' +
            (f.mse >= 0 ? std::to_string(f.horizon) : "") + ',' +
            statistic_fields(o, i, f.mse, false) + ',' + std::to_string(f.windows);
    if (f.windows > 0) {
      text += ',' + std::to_string(windows_below(o, i, "usual_F")) + ',';
      if (f.mean >= 0) text += std::to_string(windows_below(o, i, "F_tau_mean"));
      text += ',';
      // Windows are counted at the horizon chosen from the full sample, so the count belongs to
      // the MSE_F shown in the same line.
      if (f.mse >= 0)
        text += std::to_string(windows_below(o, i, "MSE_F_" + std::to_string(f.horizon)));
    } else {
      // Three commas, as the branch above writes, keep the three count columns in place when there
      // are no windows.
      text += ",,,";
    }
    text += '\n';
  }
  return text;
}

}  // namespace pairs
