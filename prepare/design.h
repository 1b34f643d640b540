// The columns of the data file, in the order the program reads them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/series_csv.h"
#include "prepare/column_index.h"
#include "prepare/command_line.h"

namespace prepare {

// A column of the data file: series `source` of the table lagged `lag`
// periods, or the constant when `source` is -1.
struct DesignColumn {
  std::string name;  // as the data file holds it, at most 8 characters
  int source = -1;
  int lag = 0;
  std::string origin;         // what it is, for messages: "lag 2 of 'egg'"
  std::string series;         // the name of column `source`, blanks around it left out
  bool augmentation = false;  // one of the lags --augment adds, never tested
};

// columns[0] is the dependent variable, then its lags, the constant, the
// --exog series and the lags of each causing series. --augment D adds lags
// P + 1 .. P + D of the dependent among its lags, which the bootstrap then
// regenerates like the others, and lags Q + 1 .. Q + D of each causing
// series after the --exog series, among the regressors the test keeps.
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

// The name `column` has unless another column's shares it: data_file_name of
// its series and lag, or "const" for the constant.
std::string plain_name(const DesignColumn& column);

// The index of the column `name` names (blanks around a header name do not
// count); throws PrepareError naming `option` and listing the columns when
// there is none, or naming both when two columns have that name.
int find_column(const files::SeriesTable& table, std::string_view name, const std::string& option);

// The design `options` asks for on `table`. Throws PrepareError naming the
// options for a column that is missing, named twice or used twice, and
// InputError naming the header's field for a column whose name holds a
// control character. Each column gets its plain name unless another
// column's plain name reads alike (the program pads names with blanks to 8
// characters); those columns, the constant apart, are named after their
// series without the vowels after its first character, cut to fit, and
// when that is taken too, cut further and numbered (dlrlgd_1, dlrlcn_1;
// abcdf1_1), so that no two columns share a name.
Design build_design(const files::SeriesTable& table, const PrepareOptions& options);

// The same, its series found through `index`, made once for the designs of
// a table.
Design build_design(const ColumnIndex& index, const PrepareOptions& options);

}  // namespace prepare
