// The command line: the number of threads and a diagnostic choice of kernels.
#pragma once

#include <stdexcept>

#include "driver/run.h"

namespace driver {

// An option the program does not take, or a value it cannot use.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads `--threads N` (N >= 1) and the diagnostic `--kernels portable`, which
// runs the portable build of the SIMD kernels (for checking that it gives the
// same bytes); without arguments the defaults hold.
RunOptions parse_command_line(int argc, const char* const* argv);

}  // namespace driver
