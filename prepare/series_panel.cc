// Reading a series file's cells once for many designs.
#include "prepare/series_panel.h"

#include "prepare/period_labels.h"
#include "prepare/sample_range.h"

namespace prepare {

SeriesPanel::SeriesPanel(const files::SeriesTable& table, int date_column,
                         const std::vector<int>& columns)
    : table_(table),
      date_column_(date_column),
      labels_(record_labels(table, date_column)),
      columns_(table.names.size()) {
  const std::size_t records = table.records.size();
  for (int c : columns) {
    Column& column = columns_[static_cast<std::size_t>(c)];
    if (column.kinds.size() == records) continue;
    column.kinds.resize(records);
    column.numbers.assign(records, 0.0);
    column.missing_before.assign(records + 1, 0);
    for (std::size_t r = 0; r < records; ++r) {
      const std::string& text = table.records[r].fields[static_cast<std::size_t>(c)];
      const std::optional<double> value = cell_number(text);
      column.kinds[r] = value ? CellKind::kNumber : cell_kind(text);
      if (value) column.numbers[r] = *value;
      const bool bad = !value && column.kinds[r] != CellKind::kMissing;
      if (bad && column.first_bad < 0) column.first_bad = static_cast<int>(r);
      const bool missing = column.kinds[r] == CellKind::kMissing;
      column.missing_before[r + 1] = column.missing_before[r] + (missing ? 1 : 0);
    }
  }
}

void SeriesPanel::check_numeric(int c) const {
  const Column& read = column(c);
  if (read.first_bad >= 0) fail_not_a_number(table_, read.first_bad, c, read.kinds[read.first_bad]);
}

void SeriesPanel::check_labels(int first, int last) const {
  if (date_column_ < 0) return;
  {
    std::lock_guard<std::mutex> lock(checked_mutex_);
    if (checked_.contains({first, last})) return;
  }
  prepare::check_labels(table_, date_column_, labels_, first, last);
  std::lock_guard<std::mutex> lock(checked_mutex_);
  checked_.insert({first, last});
}

}  // namespace prepare
