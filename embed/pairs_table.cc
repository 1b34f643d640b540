// The pairs of a panel in memory, tested one after another.
#include "embed/pairs_table.h"

#include <exception>
#include <new>

#include "embed/user_error.h"
#include "pairs/adjusted_rows.h"
#include "pairs/pair_test.h"
#include "pairs/pairs_run.h"
#include "pairs/pairs_tables.h"
#include "pairs/panel_pairs.h"
#include "prepare/prepared_series.h"
#include "prepare/series_panel.h"

namespace embed {
namespace {

constexpr const char* kPairsProgram = "quorvantelis-pairs";

pairs::PanelSeries series_to_pair(const files::SeriesTable& table,
                                  const pairs::PairsOptions& options) {
  try {
    return pairs::panel_series(table, options);
  } catch (...) {
    rethrow_as_user_error(kPairsProgram);
  }
}

files::SeriesTable prepared_table(const files::SeriesTable& table, const pairs::PanelSeries& series,
                                  pairs::PairsOptions& options) {
  try {
    return prepare::prepared_series(table, pairs::read_columns(series), options);
  } catch (...) {
    rethrow_as_user_error(kPairsProgram);
  }
}

// Pair i's rows; what the pair's preparation or test refuses is the
// program's line for it, the pair named.
pairs::PairRows pair_rows(pairs::PairTester& tester, const pairs::PanelSeries& series,
                          const pairs::Pair& pair, const RunSettings& settings) {
  const std::string& dependent = series.names[static_cast<std::size_t>(pair.dependent)];
  const std::string& cause = series.names[static_cast<std::size_t>(pair.cause)];
  api::RunControl control;
  control.cancel = settings.cancel;
  try {
    return tester.test(dependent, cause, settings.threads, control);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const api::Cancelled&) {
    throw;
  } catch (...) {
    const pairs::PairFailure failure = pairs::failure_status(std::current_exception());
    throw UserError(kPairsProgram, "pair " + cause + " -> " + dependent + ": " + failure.message);
  }
}

}  // namespace

PairsTables pairs_tables(const SeriesColumns& columns, const pairs::PairsOptions& options,
                         const RunSettings& settings) {
  const files::SeriesTable table = series_table(columns);
  const pairs::PanelSeries series = series_to_pair(table, options);
  // As quorvantelis-pairs takes them: labels in their normal form, series
  // transformed.
  pairs::PairsOptions prepared = options;
  const files::SeriesTable read = prepared_table(table, series, prepared);
  const prepare::SeriesPanel panel(read, series.date_column, pairs::read_columns(series));
  pairs::PairTester tester(panel, prepared, pairs::pair_columns(prepared));
  std::vector<pairs::PairRows> results;
  results.reserve(series.pairs.size());
  for (const pairs::Pair& pair : series.pairs) {
    results.push_back(pair_rows(tester, series, pair, settings));
  }
  const bool bootstrapped = prepared.numsim > 0;
  const pairs::AdjustedPValues adjusted =
      pairs::adjust_across_pairs(results, prepared.adjust, bootstrapped, prepared.precision);
  const pairs::PairsOutcome outcome{series, results, adjusted, bootstrapped, prepared.precision};
  return {pairs::pairs_results_text(outcome), pairs::pairs_summary_text(outcome)};
}

}  // namespace embed
