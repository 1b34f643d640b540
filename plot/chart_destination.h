// Where the chart goes: its folder held for the run, and never onto an input.
#pragma once

#include <string>

#include "files/folder_lock.h"

namespace plot {

// Locks the folder of `out` ("." for a bare name) for the program's run, as
// quorvantelis does while it writes there. Throws files::FolderInUse while a
// run holds it, and report::OutputError naming `out` when the folder is not
// there.
files::FolderLock lock_chart_folder(const std::string& out);

// Throws UsageError when `out` is the results table or the periods file
// (`periods` empty: none is read): the same file however spelt or linked.
void check_not_an_input(const std::string& out, const std::string& results,
                        const std::string& periods);

}  // namespace plot
