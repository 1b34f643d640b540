// The run from start to stop.
#pragma once

#include "numeric/kernels.h"

namespace driver {

// What the command line may set; neither changes a byte of the outputs.
struct RunOptions {
  int threads = 0;  // 0: every CPU the process may run on
  numeric::KernelChoice kernels = numeric::KernelChoice::kBest;
};

inline constexpr const char* kReportFileName = "quorvantelis.out";

// Runs the whole program in the working directory and returns its exit
// status: 0 for a finished run. Throws RunStopped when a check rejects the
// run, InputError for input it cannot take and report::OutputError when a
// line cannot be written.
int run_program(const RunOptions& options);

}  // namespace driver
