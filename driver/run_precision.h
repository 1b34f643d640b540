// The precision a run computes in: its command line's, or its folder's.
#pragma once

#include "driver/run.h"
#include "files/options_file.h"

namespace driver {

// The command line's precision; without one, that of the options file
// `options_file` when there is one (quorvantelis-prepare writes it beside
// the inputs it prepares); else single. The ranks of a distributed run
// have compared the precisions of their command lines before any file is
// read, so a distributed run refuses an options file that asks for another
// one. Throws InputError naming the file and the line.
numeric::Precision run_precision(const RunOptions& options,
                                 const char* options_file = files::kOptionsFileName);

}  // namespace driver
