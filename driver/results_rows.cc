// Naming the statistics of a sample's test for the results table.
#include "driver/results_rows.h"

#include <cstdio>

#include "engine/statistics_row.h"
#include "files/results_table.h"

namespace driver {
namespace {

// "F_tau_min", "F_tau_q05" .. "F_tau_q95", "F_tau_max" for the order statistics 0 .. 20.
std::string order_statistic_name(int j) {
  if (j == 0) return "F_tau_min";
  if (j == engine::kNumQuantiles - 1) return "F_tau_max";
  char name[16];
  std::snprintf(name, sizeof name, "F_tau_q%02d", 5 * j);
  return name;
}

}  // namespace

void append_result_rows(std::string& out, int window, int first, int last,
                        const engine::SplitTestResult& result, int taumin, int taumax) {
  files::ResultRow row;
  row.window = window;
  row.first = first;
  row.last = last;
  auto add = [&](std::string statistic, int entry) {
    row.statistic = std::move(statistic);
    row.value = result.stat[entry];
    row.p_bootstrap = result.pval[entry];
    out += files::result_row_text(row);
  };
  row.p_theory = result.pval[engine::kUsualFTheoryEntry];
  add("usual_F", engine::kUsualFEntry);
  row.p_theory.reset();
  add("F_tau_mean", engine::kMeanEntry);
  for (int j = 0; j < engine::kNumQuantiles; ++j) add(order_statistic_name(j), engine::quantile_entry(j));
  for (int length : engine::kHorizonsAscending) {
    add("MSE_F_" + std::to_string(length), engine::mse_f_entry(length));
  }
  for (int tau = taumin; tau <= taumax; ++tau) add("F_tau_" + std::to_string(tau), engine::split_entry(tau));
}

}  // namespace driver
