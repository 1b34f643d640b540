// The pairs of a panel in memory, tested at once.
#include "embed/pairs_table.h"

#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "api/errors.h"
#include "embed/user_error.h"
#include "engine/executor.h"
#include "engine/thread_pool.h"
#include "pairs/adjusted_rows.h"
#include "pairs/pair_schedule.h"
#include "pairs/pair_test.h"
#include "pairs/pairs_run.h"
#include "pairs/pairs_tables.h"
#include "pairs/panel_pairs.h"
#include "prepare/prepared_series.h"
#include "prepare/series_panel.h"

namespace embed {
namespace {

// Tests many pairs of series at once and turns their rows into two table texts. The columns become
// a table, the pairs are chosen from it, the columns they use are prepared, and a panel is built
// on the result. The tests run on an executor while the calling thread collects their slots in the
// pairs' order, so the order of the rows does not depend on which pair ends first. P-values are
// adjusted once all pairs are in, because the adjustment runs across them.
constexpr const char* kPairsProgram = "quorvantelis-pairs";

pairs::PanelSeries series_to_pair(const files::SeriesTable& table,
                                  const pairs::PairsOptions& options) {
  try {
    return pairs::panel_series(table, options);
  } catch (...) {
    rethrow_as_user_error(kPairsProgram);
  }
}

// `options` is a non-const reference because the preparation may change it; the later steps have
// to use that same object, not the caller's.
files::SeriesTable prepared_table(const files::SeriesTable& table, const pairs::PanelSeries& series,
                                  pairs::PairsOptions& options) {
  try {
    return prepare::prepared_series(table, pairs::read_columns(series), options);
  } catch (...) {
    rethrow_as_user_error(kPairsProgram);
  }
}

// The pair's failure as the program's line for it, the pair named; memory
// running out stays std::bad_alloc.
[[noreturn]] void throw_pair_failure(const std::exception_ptr& failure,
                                     const pairs::PanelSeries& series, const pairs::Pair& pair) {
  try {
    // Rethrowing is how the stored exception's type is found; the std::bad_alloc handler has to
    // stand before the catch-all to keep its type.
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    const std::string& dependent = series.names[static_cast<std::size_t>(pair.dependent)];
    const std::string& cause = series.names[static_cast<std::size_t>(pair.cause)];
    const pairs::PairFailure f = pairs::failure_status(std::current_exception());
    // With cause m1 and dependent gdp the line starts "pair m1 -> gdp: ", the reverse of the order
    // in which the tester takes the names.
    throw UserError(kPairsProgram, "pair " + cause + " -> " + dependent + ": " + f.message);
  }
}

// Every pair's rows, the pairs tested at once as quorvantelis-pairs tests
// them. A failure stops the others; the first in the pairs' order is told.
std::vector<pairs::PairRows> pair_results(const prepare::SeriesPanel& panel,
                                          const pairs::PanelSeries& series,
                                          const pairs::PairsOptions& options,
                                          const RunSettings& settings) {
  const int total = static_cast<int>(series.pairs.size());
  // Zero or a negative count means the CPUs available; a count of 4 gives 4 to both the executor
  // and the schedule.
  const int cpus = settings.threads > 0 ? settings.threads : engine::available_cpus();
  engine::Executor executor(cpus);
  pairs::PairSchedule schedule(0, total, cpus, settings.cancel);
  // The outer lambda builds a tester and returns the lambda that tests pair i with it. The shared
  // pointer, captured by value, keeps the tester alive as long as a copy of the inner lambda
  // exists; the series are captured by reference and must outlast the schedule.
  schedule.start(executor, [&] {
    auto tester = std::make_shared<pairs::PairTester>(panel, options, pairs::pair_columns(options));
    return [&, tester](int i, int threads, const api::RunControl& control) {
      const pairs::Pair& pair = series.pairs[static_cast<std::size_t>(i)];
      return tester->test(series.names[static_cast<std::size_t>(pair.dependent)],
                          series.names[static_cast<std::size_t>(pair.cause)], threads, control);
    };
  });
  std::vector<pairs::PairRows> results;
  results.reserve(series.pairs.size());
  // Waiting by index keeps results[i] the rows of series.pairs[i]. The first slot without rows
  // ends the collecting, and the reason is sorted out below.
  for (int i = 0; i < total; ++i) {
    pairs::PairSlot& slot = schedule.wait_for(i);
    if (!slot.rows) break;
    results.push_back(std::move(*slot.rows));
  }
  schedule.finish();
  if (const std::optional<int> failed = schedule.first_failure()) {
    throw_pair_failure(schedule.slot(*failed).failure, series,
                       series.pairs[static_cast<std::size_t>(*failed)]);
  }
  // A recorded failure has already been thrown, so missing rows here mean a cancelled run: 7
  // results for 10 pairs throw instead of giving a partial table.
  if (static_cast<int>(results.size()) < total) throw api::Cancelled();
  return results;
}

}  // namespace

PairsTables pairs_tables(const SeriesColumns& columns, const pairs::PairsOptions& options,
                         const RunSettings& settings) {
  const files::SeriesTable table = series_table(columns);
  const pairs::PanelSeries series = series_to_pair(table, options);
  // As quorvantelis-pairs takes them: labels in their normal form, series
  // transformed.
  pairs::PairsOptions prepared = options;
  // The column numbers in `series` were found in `table` and are used again on `read`, so the
  // preparation has to keep the columns' positions.
  const files::SeriesTable read = prepared_table(table, series, prepared);
  const prepare::SeriesPanel panel(read, series.date_column, pairs::read_columns(series));
  const std::vector<pairs::PairRows> results = pair_results(panel, series, prepared, settings);
  const bool bootstrapped = prepared.numsim > 0;
  const pairs::AdjustedPValues adjusted =
      pairs::adjust_across_pairs(results, prepared.adjust, bootstrapped, prepared.precision);
  const pairs::PairsOutcome outcome{series, results, adjusted, bootstrapped, prepared.precision};
  return {pairs::pairs_results_text(outcome), pairs::pairs_summary_text(outcome)};
}

}  // namespace embed
