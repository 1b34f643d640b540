// A sample's statistics as rows of the results table.
#pragma once

#include <string>

#include "engine/regression_design.h"

namespace driver {

// Appends the rows of a sample's test to `out`: the usual F (with its
// F-theory p-value), the mean, the 21 order statistics and the MSE-F
// statistics of F(tau), then F(tau) of every split point taumin .. taumax.
// `window` is 0 for the full sample; first and last are its periods.
void append_result_rows(std::string& out, int window, int first, int last,
                        const engine::SplitTestResult& result, int taumin, int taumax);

}  // namespace driver
