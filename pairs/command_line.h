// The command line of quorvantelis-pairs.
#pragma once

#include <string>
#include <vector>

#include "numeric/real_type.h"
#include "pairs/p_adjust.h"
#include "prepare/command_line.h"

namespace pairs {

// What the command asks for: the options of every pair's preparation
// (prepare's, less the dependent and causing series, with numsim from 0:
// no generated samples, the usual F judged by F theory alone) and those of
// the run over the pairs.
struct PairsOptions : prepare::PrepareOptions {
  std::vector<std::string> series_names;  // empty: every numeric column but --date and --exog
  int threads = 0;                        // 0: every CPU the process may run on
  bool reports = false;                   // each pair's report, window file and results table kept
  Adjustment adjust = Adjustment::kBh;
  std::string statistic = "usual_F";  // the matrix chart's
  bool resume = false;
};

// Reads the arguments; throws prepare::PrepareError naming the option and
// pointing to --help. --help and --version end the reading.
PairsOptions parse_command_line(int argc, const char* const* argv);

// The text --help prints.
extern const char* const kUsage;

// The version, set in the build.
extern const char* const kVersion;

}  // namespace pairs
