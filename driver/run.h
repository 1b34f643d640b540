// The run from start to stop.
#pragma once

#include <optional>
#include <string>

#include "numeric/kernels.h"
#include "numeric/real_type.h"

namespace driver {
class ClusterLink;
}

namespace driver {

// What the command line asks for. The threads and the kernels never change a
// byte of the outputs; the precision does.
struct RunOptions {
  enum class Action { kRun, kResume, kHelp, kVersion };
  int threads = 0;  // 0: every CPU the process may run on
  numeric::KernelChoice kernels = numeric::KernelChoice::kBest;
  Action action = Action::kRun;
  ClusterLink* cluster = nullptr;  // the other processes of a distributed run
  // None: the folder's options file says, or single (driver/run_precision.h).
  std::optional<numeric::Precision> precision = std::nullopt;
  // Empty: the working directory; else the folder -C names, in which every
  // relative path is taken.
  std::string folder;
};

inline constexpr const char* kReportFileName = "quorvantelis.out";

// SIGINT or SIGTERM stopped the run; `where` tells how far it got.
struct RunInterrupted {
  int signal;
  std::string where;
};

// Runs the whole program in the working directory (options.folder when
// given) and returns its exit
// status: 0 for a finished run. Throws RunStopped when a check rejects the
// run, RunInterrupted, InputError for input it cannot take (a missing or
// unusable checkpoint included) and report::OutputError when an output
// cannot be written. A run that met any of them has told its warnings.
int run_program(const RunOptions& options);

}  // namespace driver
