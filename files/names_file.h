// The names file: the series and lag behind each 8-character name of the data file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/input_file.h"

namespace files {

inline constexpr const char* kNamesFileName = "quorvantelis_names.csv";

// One column of the data file as the names file tells it: its name there,
// the series it is taken from and its lag; the constant has no series.
struct NamedColumn {
  std::string name;
  std::string series;
  int lag = 0;
};

// A column's name for a reader, from its name in the data file, its series
// and its lag: "egg_1" for lag 1 of the series egg, the series alone at lag
// 0, the data file's name for a column of no series (the constant).
std::string long_column_name(std::string_view name, std::string_view series, int lag);

// The columns in the data file's order, [0] the dependent variable.
struct ColumnNames {
  std::vector<NamedColumn> columns;

  // Column j's long_column_name.
  std::string long_name(std::size_t j) const;
  // The dependent variable's series, or its name when it has none.
  std::string dependent_series() const;
  // The distinct series of the last `numcause` columns, in their order.
  std::vector<std::string> cause_series(int numcause) const;
  // The further lags of each causing series that stand among the other
  // regressors, never tested (those --augment adds): its columns before
  // the last `numcause` of lags beyond the longest tested; 0 when none.
  int augmentation_lags(int numcause) const;
};

// Reads the file "name,column,lag" as quorvantelis-prepare writes it.
// Throws InputError naming the file and the line for another header, a
// record of the wrong length or a lag that is not a whole number.
ColumnNames read_names(InputFile& file);

// The names file `path` when there is one; none when it does not exist.
std::optional<ColumnNames> read_names_if_present(const std::string& path);

}  // namespace files
