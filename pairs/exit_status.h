// How a run over the pairs ends: its exit status and its one line on standard error.
#pragma once

#include <functional>

namespace pairs {

// Runs `run` and returns its status; what it throws (a failed pair, a stop
// signal, an input, output or usage error, memory or threads running short,
// a driver::RunStopped or RunInterrupted) becomes the status for it with one
// "quorvantelis-pairs: " line on standard error. A stop's line is left out
// when the signal's handler has written it already.
int exit_status(const std::function<int()>& run);

}  // namespace pairs
