// The test of a prepared run, as quorvantelis makes it in a folder, in memory.
#pragma once

#include "embed/test_outcome.h"
#include "numeric/real_type.h"
#include "prepare/output_files.h"

namespace embed {

// Reads the parameter file and data file of `prepared` as quorvantelis
// reads them, and tests the design in `precision`: the report, the results
// rows and the warnings quorvantelis would write for them, nothing written
// to a file or the console (unless settings.verbose). Throws UserError for
// parameters or data quorvantelis would refuse, api::Cancelled once
// settings.cancel is cancelled, and std::bad_alloc.
TestOutcome test_prepared(const prepare::PreparedFiles& prepared, numeric::Precision precision,
                          const RunSettings& settings);

}  // namespace embed
