// The series file as the designs of a preparation read it: its periods'
// labels in their normal form and its series transformed.
#pragma once

#include <vector>

#include "files/series_csv.h"
#include "prepare/command_line.h"

namespace prepare {

// `table` with the labels of the --date column in their normal form when
// they are all monthly (1983-02), quarterly (1983Q1) or annual (1983), read
// at --frequency or the one they tell (files/period_label.h), and kept as
// written otherwise; then with the series transformed as options.transforms
// asks, --transform all= applying to the columns `used`. options.from and
// options.to, in any form the labels take, become the labels of the periods
// they name. Throws PrepareError for --frequency without --date, and
// InputError naming the line and column for a label that is no period of
// --frequency, and as transformed_table does.
files::SeriesTable prepared_series(const files::SeriesTable& table, const std::vector<int>& used,
                                   PrepareOptions& options);
// The same of a table no longer needed as read: without a transform, its
// labels are put in their normal form where it stands, not in a copy of
// every cell.
files::SeriesTable prepared_series(files::SeriesTable&& table, const std::vector<int>& used,
                                   PrepareOptions& options);

}  // namespace prepare
