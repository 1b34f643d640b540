// The command line: the folder, the number of threads, a diagnostic choice of kernels and the
// precision.
#pragma once

#include <stdexcept>

#include "driver/run.h"

namespace driver {

// An option the program does not take, or a value it cannot use.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads `-C DIR` (run in folder DIR), `--threads N` (N >= 1), `--resume`, `--help`, `--version`,
// `--precision P` (single or double) and `--kernels B`, which runs build B
// of the SIMD kernels (portable, avx2 or avx512) instead of the default
// build for `cpu`, for checking that every build gives the same bytes; a
// build that `cpu` cannot run is refused. Without arguments the defaults hold.
RunOptions parse_command_line(int argc, const char* const* argv,
                              const numeric::CpuFeatures& cpu = numeric::this_cpu());

// The text `--help` prints.
extern const char* const kUsage;

// The program's version, set in the build.
extern const char* const kVersion;

}  // namespace driver
