// The table of a run from what its files hold, wherever they are read from.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/input_file.h"
#include "files/names_file.h"
#include "files/parameter_file.h"
#include "table/run_table.h"
#include "table/table_options.h"

namespace table {

// The parameter file's first eleven records: the window length, the
// twelfth, is read off the results' windows. Throws files::InputError for a
// file it cannot read.
files::RunParameters read_run_parameters(files::InputFile& parameters);

// What the caption states of the run: from its parameters, the names
// file's columns (none or empty: the data file's names as the notes and the
// printout show them) and the periods' labels (none without a periods file).
RunDescription describe_run(const files::RunParameters& p,
                            const std::optional<files::ColumnNames>& names,
                            std::vector<std::string> labels);

// The table of `statistics` in the results table `results`, read in double
// precision, as text of `format`; the full sample's row alone when
// `full_sample`. Throws as run_table does, and files::InputError for a
// results table it cannot read.
std::string run_table_text(files::InputFile& results, const RunDescription& run,
                           const std::vector<std::string>& statistics, Format format,
                           bool full_sample = false);

}  // namespace table
