// Writing the prepared files into the output folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace prepare {

// What a preparation writes: the parameter file's text, the data file's
// names and rows, each period's label, the names file's text, and the
// options file's text for runs in double precision. Single precision, the
// runs' default, needs no options file, and so a preparation in single
// precision writes the same files as it always has.
struct PreparedFiles {
  std::string parameters;
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> labels;
  std::string names_file;
  std::optional<std::string> options;
  // The criteria of the orders compared, when the lags were chosen
  // (prepare/lag_selection_table.h).
  std::optional<std::string> lag_selection;
};

// Where `name` goes in `dir`: the bare name for the working folder.
std::string output_path(const std::string& dir, const std::string& name);

// Writes quorvantelis.inp, quorvantelis_data.csv, quorvantelis_periods.csv
// and quorvantelis_names.csv into `dir`, and quorvantelis.options and
// quorvantelis_lag_selection.csv when the preparation has them, creating `dir` when missing, while
// holding the folder's lock (files::FolderInUse while a run holds it). An options file standing
// there that the preparation has none for is removed last, once the other files are in place: left,
// it would set the precision of runs on inputs it was not written for. So is a lag selection file
// standing there when the preparation chose no lags. Before writing anything it refuses a name (the
// options file's included) that holds a folder or a link, and without `force` one that holds
// anything. All are written aside first, under fresh names, and only then renamed, so that a failed
// write leaves every file as it was and none cut short. Throws PrepareError, files::InputError or
// report::OutputError naming the file.
void write_prepared_files(const std::string& dir, const PreparedFiles& prepared, bool force);

}  // namespace prepare
