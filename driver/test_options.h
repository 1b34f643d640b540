// The options of the test a run makes, from its parameters and its command line.
#pragma once

#include "api/design.h"
#include "driver/run.h"
#include "files/parameter_file.h"

namespace driver {

// The bootstrap's settings of `p` for a test on `threads` threads.
api::TestOptions bootstrap_options(const files::RunParameters& p, int threads);

// The bootstrap's settings of `p`, and the kernels of `options`, for a test
// on `threads` threads in `precision` (as run_precision chose it).
api::TestOptions test_options(const files::RunParameters& p, const RunOptions& options,
                              numeric::Precision precision, int threads);

}  // namespace driver
