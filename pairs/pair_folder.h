// A pair's own folder: its inputs as quorvantelis-prepare writes them, and
// the report, window file and results table of quorvantelis run there.
#pragma once

#include <string>

#include "pairs/command_line.h"
#include "pairs/pair_test.h"
#include "prepare/series_panel.h"

namespace pairs {

inline constexpr const char* kPairFoldersName = "pairs";
// What quorvantelis writes on standard error in the pair's folder.
inline constexpr const char* kPairErrorsFileName = "quorvantelis.stderr";

// Prepares the pair's files in FOLDERS/DEPENDENT__CAUSE (made when missing,
// files there replaced), runs quorvantelis, the program beside this one,
// there with `threads` threads, its console discarded and its standard error
// kept in kPairErrorsFileName, and returns the rows of its results table.
// Throws prepare::PrepareError or files::InputError for a pair that cannot be
// prepared, PairFailure when quorvantelis fails, api::Cancelled when a stop
// signal ended it, and report::OutputError.
PairRows report_pair(const PairsOptions& options, const prepare::SeriesPanel& panel,
                     const std::string& dependent, const std::string& cause,
                     const std::string& folders, int threads);

}  // namespace pairs
