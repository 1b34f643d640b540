// The names a run's outputs show: the periods' date labels and the columns' long names.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/names_file.h"

namespace driver {

// What the files quorvantelis-prepare leaves beside the data tell of the
// periods and the columns, checked against the data file's n and numreg.
struct RunNames {
  std::vector<std::string> labels;  // period t's date label [t - 1]; none without a periods file
  std::vector<std::string> long_names;  // [j] for column j; none without a names file
  std::vector<std::string> note_names;  // the long names as a note may hold them

  // The names a user reads, [j] for column j: the note names, or else
  // `data_names`.
  std::span<const std::string> shown(std::span<const std::string> data_names) const {
    return note_names.empty() ? data_names : std::span<const std::string>(note_names);
  }
  // The results table's header: with the label columns when there are labels.
  const char* results_header() const;
};

// A name as a note of the results table may hold it: no comma, quote or
// line end, which would end the note's field.
std::string note_name(std::string name);

// The names of a data file of n periods and numreg regressors, from the
// labels read from the periods file (`periods_file` names it in messages)
// and the names file's columns, either absent. Throws InputError for fewer
// labels than periods, or a names file of another count of columns.
RunNames run_names(std::optional<std::vector<std::string>> labels,
                   const std::optional<files::ColumnNames>& columns, int n, int numreg);

// run_names of the periods file and the names file in the working folder,
// each read when it is there.
RunNames read_run_names(int n, int numreg);

}  // namespace driver
