// The run from start to stop.
#pragma once

namespace driver {

inline constexpr const char* kReportFileName = "quorvantelis.out";

// Runs the whole program in the working directory and returns its exit
// status: 0 for a finished run. Throws RunStopped when a check rejects the
// run, InputError for input it cannot take and report::OutputError when a
// line cannot be written.
int run_program();

}  // namespace driver
