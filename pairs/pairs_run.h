// A run over every pair of a panel, from the series file to the outputs.
#pragma once

#include <string>

#include "pairs/command_line.h"

namespace pairs {

// A pair that quorvantelis-prepare or quorvantelis would refuse, or that
// could not be tested: the run's exit status and its line.
struct PairFailure {
  int status;
  std::string message;
};

// SIGINT or SIGTERM stopped the run after `finished` pairs.
struct PairsInterrupted {
  int signal;
  int finished;
  int total;
};

// Runs the pairs `options` asks for, in the folder --out (made when
// missing) while holding its lock, and writes the outputs. Returns 0.
// Throws PairFailure, PairsInterrupted, prepare::PrepareError,
// files::InputError (files::FolderInUse too), report::OutputError,
// engine::ThreadStartError or std::bad_alloc.
int run_pairs(const PairsOptions& options);

}  // namespace pairs
