// quorvantelis-pairs on series in memory: every pair's test, and the tables of all of them.
#pragma once

#include <string>

#include "embed/series_columns.h"
#include "embed/test_outcome.h"
#include "pairs/command_line.h"

namespace embed {

// The texts of pairs_results.csv and pairs_summary.csv.
struct PairsTables {
  std::string results;
  std::string summary;
};

// Tests every pair `options` asks for of `columns` (series, out, force,
// reports, resume and the chart's statistic are not read), the pairs at
// once on settings.threads threads shared as quorvantelis-pairs shares its
// own: the same tables, no file written. A failed pair stops the others;
// the first failure in the pairs' order throws UserError of
// "quorvantelis-pairs" with the line it would print. Throws api::Cancelled
// once settings.cancel is cancelled, std::bad_alloc, and
// engine::ThreadStartError when the threads cannot start.
PairsTables pairs_tables(const SeriesColumns& columns, const pairs::PairsOptions& options,
                         const RunSettings& settings);

}  // namespace embed
