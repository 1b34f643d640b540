// How a run's end becomes the program's exit status and its one line on standard error.
#pragma once

#include <functional>
#include <string>

namespace driver {

// The exit statuses, as the README lists them; 128 + N for signal N.
inline constexpr int kParameterError = 1;
inline constexpr int kInputError = 2;
inline constexpr int kOutputError = 3;
inline constexpr int kOutOfMemory = 4;
inline constexpr int kClusterFailure = 5;
// A fault of the program itself, which it has no message of its own for.
inline constexpr int kInternalError = 70;

// A check or a failure that ends the run before its end: the report holds
// its lines, nothing more is written, and the program ends with `status`.
// `reason` is the line for standard error: for a parameter check, the
// record ("FILE: line N: ") and the rule it broke.
struct RunStopped {
  int status;
  std::string reason;
};

// Runs `run` and returns its status. What it throws (a stop, a signal, an
// input, usage or output error, a design the test refuses, memory or threads
// running short, and any other exception) becomes the status for it, with
// one "quorvantelis: " line on standard error, never an abort.
int exit_status(const std::function<int()>& run);

}  // namespace driver
