// Series held in memory, as a series file would hold them.
#pragma once

#include <string>
#include <vector>

#include "files/series_csv.h"

namespace embed {

// Each series a name and its values, NaN for a missing one, all of one
// length; with `date_name`, a column of that name labels the periods.
struct SeriesColumns {
  std::vector<std::string> names;
  std::vector<std::vector<double>> values;
  std::string date_name;  // empty: the periods are numbered
  std::vector<std::string> dates;
};

// The name of the series file that messages about the columns name.
inline constexpr const char* kColumnsFileName = "data";

// The table a series file of these columns reads as: the date column first,
// each value the shortest decimal that reads back as it, a missing value an
// empty field, each record's line the one it would stand on. Throws
// UserError for columns of different lengths or names and values that do
// not pair.
files::SeriesTable series_table(const SeriesColumns& columns);

// The same table with no field but the date column's: what a panel of the
// columns' numbers (prepare::SeriesPanel) reads beside them. Throws as
// series_table does.
files::SeriesTable labels_table(const SeriesColumns& columns);

// Whether every value is a finite number or NaN: whether the numbers read as
// the cells of their shortest decimals do, each as itself or missing.
bool holds_numbers_only(const SeriesColumns& columns);

}  // namespace embed
