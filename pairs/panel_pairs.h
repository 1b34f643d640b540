// The series of a panel to pair, and every ordered pair of them.
#pragma once

#include <string>
#include <vector>

#include "files/series_csv.h"
#include "pairs/command_line.h"

namespace pairs {

struct Pair {
  int dependent = 0;  // indices into PanelSeries::names
  int cause = 0;
};

struct PanelSeries {
  std::vector<std::string> names;  // as the header names them, blanks around left out
  std::vector<int> columns;        // their columns of the table
  std::vector<int> exog_columns;   // the columns of --exog
  int date_column = -1;
  // Dependent by dependent in the order of the names, each with every
  // other series as its cause in that order.
  std::vector<Pair> pairs;
};

// The series `options` names with --series, or else every column of the
// table but --date and --exog that holds at least one number and nothing
// but numbers and missing values, and their pairs. Throws
// prepare::PrepareError for a name no column has, one given twice, one that
// is also --date or --exog, or fewer than two series to pair.
PanelSeries panel_series(const files::SeriesTable& table, const PairsOptions& options);

// The columns the pairs' designs read: the series, then --exog.
std::vector<int> read_columns(const PanelSeries& series);

// The regressor columns of every pair's design; at most the program's.
int pair_columns(const PairsOptions& options);

// The folder name of a pair's inputs and outputs: DEPENDENT__CAUSE, each
// name with every byte but letters, digits, '.', '-' and '_' written as '_'.
std::string pair_folder_name(const std::string& dependent, const std::string& cause);

}  // namespace pairs
