// The columns of the data file, in the order the program reads them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/series_csv.h"
#include "prepare/command_line.h"

namespace prepare {

// A column of the data file: series `source` of the table lagged `lag`
// periods, or the constant when `source` is -1.
struct DesignColumn {
  std::string name;    // as the data file holds it, at most 8 characters
  int source = -1;
  int lag = 0;
  std::string origin;  // what it is, for messages: "lag 2 of 'egg'"
};

// columns[0] is the dependent variable, then its lags, the constant, the
// --exog series and the lags of each causing series.
struct Design {
  std::vector<DesignColumn> columns;
  int numlag = 0;
  int numvarreadin = 0;
  int numcause = 0;
  int numreg() const { return numlag + numvarreadin; }
};

// A series' name in the data file: its first 8 characters, or for lag j its
// first 8 - len("_j") followed by "_j". A UTF-8 character is never split.
std::string data_file_name(std::string_view series, int lag);

// The index of the column `name` names (blanks around a header name do not
// count); throws PrepareError naming `option` and listing the columns when
// there is none.
int find_column(const files::SeriesTable& table, std::string_view name, const std::string& option);

// The design `options` asks for on `table`. Throws PrepareError naming the
// options for a column that is missing or used twice, and naming both
// columns when two get the same name in the data file.
Design build_design(const files::SeriesTable& table, const PrepareOptions& options);

}  // namespace prepare
