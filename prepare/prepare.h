// quorvantelis-prepare: the program's parameter and data files, and the
// label of every period, built from a CSV file of raw series.
#pragma once

#include <cstdio>
#include <string>

#include "prepare/command_line.h"

namespace prepare {

// Prepares the files `options` asks for and returns the line that tells
// what it wrote: the first and last period, n, k and the split points.
// Throws PrepareError, files::InputError or report::OutputError.
std::string prepare_inputs(const PrepareOptions& options);

// The whole command: reads the arguments and prepares, writing its line, the
// usage text or the version to `out`; a failure is one line
// "quorvantelis-prepare: ..." on `err`. Returns the exit status: 0, or 2 for
// any failure.
int run_command(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace prepare
