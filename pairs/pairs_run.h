// A run over every pair of a panel, from the series file to the outputs.
#pragma once

#include <exception>
#include <string>

#include "pairs/command_line.h"

namespace pairs {

class RemotePairs;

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

// What the stop's line says after the signal's name: how far the run got,
// and how to go on.
std::string stop_place(int finished, int total);

// The status and line of what testing a pair threw (as run_pairs lists its
// exceptions, and driver::RunStopped), the pair not named.
PairFailure failure_status(std::exception_ptr failure);

// Runs the pairs `options` asks for, in the folder --out (made when
// missing) while holding its lock, and writes the outputs. Returns 0.
// With `remote`, other processes test pairs beside this one's threads
// (unless --reports, whose folders this process writes). Throws PairFailure,
// PairsInterrupted, prepare::PrepareError, files::InputError
// (files::FolderInUse too), report::OutputError, engine::ThreadStartError
// or std::bad_alloc.
int run_pairs(const PairsOptions& options, RemotePairs* remote = nullptr);

}  // namespace pairs
