// quorvantelis-prepare and quorvantelis on series in memory: a test of Granger causality in
// process.
#pragma once

#include "api/design.h"
#include "embed/series_columns.h"
#include "embed/test_outcome.h"
#include "prepare/command_line.h"

namespace embed {

// Prepares the design `options` asks for of `columns` (options.series,
// out and force are not read; options.date names a column of `columns`,
// its date_name) and tests it, as quorvantelis-prepare and then
// quorvantelis in its folder would: the same results rows, report and
// lines, no file written. Throws UserError for what either program would
// refuse, api::Cancelled once settings.cancel is cancelled, and
// std::bad_alloc. With options.numsim 0 it is the screen (embed/screen.h):
// the usual F alone, judged by F theory.
TestOutcome granger(const SeriesColumns& columns, const prepare::PrepareOptions& options,
                    const RunSettings& settings);

// Tests `design` given as a data file holds it (design.names of the
// dependent variable and of every column), with the bootstrap, the
// windows, mindf and the precision of `options` and the parameters
// quorvantelis-prepare would give them. Throws as granger does.
TestOutcome run_design(const api::TestDesign& design, const prepare::PrepareOptions& options,
                       const RunSettings& settings);

}  // namespace embed
