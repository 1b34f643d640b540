// The labels of the periods: checked when --date gives them, and a column
// that looks like them pointed out when the periods are row numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/series_csv.h"
#include "prepare/design.h"

namespace prepare {

// The labels of records first..last (counted from 0) of `table`, taken from
// its column `date_column`. Throws InputError naming the line and the column
// at the first record whose label an earlier one has, and, when every one
// of the labels is a number or every one an ISO date (YYYY-MM-DD or
// YYYY-MM), at the first that does not come after the label before it.
void check_labels(const files::SeriesTable& table, int date_column,
                  const std::vector<std::string>& labels, int first, int last);

// Whether a column named `name`, blanks trimmed, is probably the periods'
// labels: date, time, year, month, quarter, day or period, in any case.
bool looks_like_dates(std::string_view name);

// Without --date: the warning for the first column the design does not use
// that is named date, time, year, month, quarter, day or period (in any
// case), which probably labels the periods; none when there is no such
// column.
std::optional<std::string> date_column_warning(const files::SeriesTable& table,
                                               const Design& design);

}  // namespace prepare
