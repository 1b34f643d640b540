// The twelve parameters of a prepared run, and the checks the program would
// otherwise make only when it runs.
#pragma once

#include "files/parameter_file.h"
#include "prepare/command_line.h"
#include "prepare/design.h"

namespace prepare {

// Rows of data the report shows.
inline constexpr int kDataShown = 5;

// The parameters of the run of `design` on `n` periods. Without --mindf,
// mindf is kDefaultMindf, or the largest value below it that leaves the
// sample and each window a split point, but at least 1. Throws PrepareError
// naming the option when the program would refuse the run: more than 4000
// periods, more than 39 regressors, a sample or a window with no split point
// (n < 2 (numreg + mindf)), a window longer than the sample.
files::RunParameters run_parameters(const Design& design, int n, const PrepareOptions& options);

}  // namespace prepare
