// The usual F test alone of series in memory: the screen of a test without
// generated samples.
#pragma once

#include "embed/series_columns.h"
#include "embed/test_outcome.h"
#include "prepare/command_line.h"

namespace embed {

// The design `options` asks for of `columns`, prepared as granger prepares
// it, and the usual F of its full sample and of every window with its
// F-theory p-value, as quorvantelis-pairs --numsim 0 gives them: the
// results rows and text (their bootstrap p-values empty), the preparation's
// lines and warnings, no report and no coefficients. Throws UserError for
// what quorvantelis-prepare would refuse, or quorvantelis for the design.
TestOutcome screen(const SeriesColumns& columns, const prepare::PrepareOptions& options);

}  // namespace embed
