// Writing the prepared files into the output folder.
#pragma once

#include <string>
#include <vector>

namespace prepare {

// What a preparation writes: the parameter file's text, the data file's
// names and rows, each period's label, and the names file's text.
struct PreparedFiles {
  std::string parameters;
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> labels;
  std::string names_file;
};

// Where `name` goes in `dir`: the bare name for the working folder.
std::string output_path(const std::string& dir, const std::string& name);

// Writes quorvantelis.inp, quorvantelis_data.csv, quorvantelis_periods.csv
// and quorvantelis_names.csv into `dir`, creating it when missing, while
// holding the folder's lock (files::FolderInUse while a run holds it).
// Before writing anything it refuses a name that holds a folder or a link,
// and without `force` one that holds anything. All are written aside first,
// under fresh names, and only then renamed, so that a failed write leaves
// every file as it was and none cut short. Throws PrepareError,
// files::InputError or report::OutputError naming the file.
void write_prepared_files(const std::string& dir, const PreparedFiles& prepared, bool force);

}  // namespace prepare
