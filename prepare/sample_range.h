// The periods of the regression within the records of the series.
#pragma once

#include <string>
#include <vector>

#include "files/series_csv.h"
#include "prepare/command_line.h"
#include "prepare/design.h"
#include "prepare/series_panel.h"

namespace prepare {

// Records first..last of the table (counted from 0) are the periods, but
// for those left out with a missing value (--missing omit), in order.
struct SampleRange {
  int first = 0;
  int last = -1;
  std::vector<int> omitted;
  int n() const { return last - first + 1 - static_cast<int>(omitted.size()); }
};

// Each record's label: the text of column `date_column`, or with -1 the row
// number counted from 1.
std::vector<std::string> record_labels(const files::SeriesTable& table, int date_column);

// The periods from --from, or else the first whose value and lags all hold
// numbers, to --to, or else the last such. A missing value before or after
// them shortens the sample; one that the periods or their lags need is an
// InputError naming the line and the column, or with --missing omit leaves
// out each period that needs it. Throws PrepareError naming
// --from or --to for a label no record has, or one that leaves no period or
// no room for the lags.
// The cells come from `panel`, which must have read every column of the design.
SampleRange find_sample(const SeriesPanel& panel, const Design& design,
                        const PrepareOptions& options);

}  // namespace prepare
