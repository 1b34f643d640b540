// The in-memory series as a table of texts.
#include "embed/series_columns.h"

#include <cmath>

#include "embed/user_error.h"
#include "files/results_table.h"

namespace embed {
namespace {

// Lays series held in memory out as the table of text fields that a series file of the same
// columns would give. labels_table checks the lengths first, then sets the names, the line numbers
// and the date fields. series_table starts from that table and appends the numbers to the same
// records, so that fields stand in the order of the names. holds_numbers_only is a separate
// question about the values and checks no lengths.
std::string cell_text(double value) {
  // The shortest decimal reads back as the same double, as the series
  // file's reader takes it: the preparation sees the caller's numbers.
  return std::isnan(value) ? std::string() : files::shortest_text(value);
}

// The counts are compared first because the loop takes a name for each series by the same index.
void check_lengths(const SeriesColumns& columns, std::size_t n) {
  if (columns.values.size() != columns.names.size()) {
    throw UserError(kPrepareProgram, std::to_string(columns.names.size()) + " names for " +
                                         std::to_string(columns.values.size()) + " series");
  }
  for (std::size_t c = 0; c < columns.values.size(); ++c) {
    if (columns.values[c].size() != n) {
      throw UserError(kPrepareProgram, "series '" + columns.names[c] + "' has " +
                                           std::to_string(columns.values[c].size()) +
                                           " values, not " + std::to_string(n));
    }
  }
}

}  // namespace

files::SeriesTable labels_table(const SeriesColumns& columns) {
  const bool dated = !columns.date_name.empty();
  // The dates, when there are any, set the number of periods: with 3 dates and a series of 4
  // values, the error is told of the series. No dates and no series give an empty table.
  const std::size_t n =
      dated ? columns.dates.size() : (columns.values.empty() ? 0 : columns.values.front().size());
  check_lengths(columns, n);
  files::SeriesTable table;
  table.file = kColumnsFileName;
  if (dated) table.names.push_back(columns.date_name);
  table.names.insert(table.names.end(), columns.names.begin(), columns.names.end());
  table.records.resize(n);
  for (std::size_t r = 0; r < n; ++r) {
    files::SeriesRecord& record = table.records[r];
    record.line = static_cast<int>(r) + 2;  // after the header's line
    if (dated) record.fields.push_back(columns.dates[r]);
  }
  return table;
}

files::SeriesTable series_table(const SeriesColumns& columns) {
  files::SeriesTable table = labels_table(columns);
  for (std::size_t r = 0; r < table.records.size(); ++r) {
    files::SeriesRecord& record = table.records[r];
    record.fields.reserve(table.names.size());
    for (const std::vector<double>& series : columns.values) {
      record.fields.push_back(cell_text(series[r]));
    }
  }
  return table;
}

bool holds_numbers_only(const SeriesColumns& columns) {
  for (const std::vector<double>& series : columns.values) {
    for (double value : series) {
      // Only an infinity gives false; with no values at all the answer is true.
      if (!std::isfinite(value) && !std::isnan(value)) return false;
    }
  }
  return true;
}

}  // namespace embed
