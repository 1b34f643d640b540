// A window's row of the window p-value file.
#pragma once

#include "api/sample_result.h"
#include "files/window_file.h"
#include "report/record_writer.h"

namespace driver {

using files::kWindowFileName;

// The window's p-values in the file's columns: the order statistics, the
// mean, the usual F (bootstrap, then F theory), the MSE-F statistics by
// ascending horizon, then F(tau) for tau = taumin .. taumax.
void write_window_row(report::RecordWriter& window_file, const api::SampleResult& window,
                      files::WindowRow& row);

}  // namespace driver
