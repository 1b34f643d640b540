// Reading a series file's cells once for many designs.
#include "prepare/series_panel.h"

#include <cmath>

#include "prepare/period_labels.h"
#include "prepare/sample_range.h"

namespace prepare {
namespace {

// The labels of the table's records. Without a date column they are the
// records' numbers, made once for every panel of that many records: a loop
// over the pairs of series in memory makes one panel a pair.
std::shared_ptr<const std::vector<std::string>> period_labels(const files::SeriesTable& table,
                                                              int date_column) {
  if (date_column >= 0) {
    return std::make_shared<const std::vector<std::string>>(record_labels(table, date_column));
  }
  // One cache and one mutex serve every panel in the process. The lock is held while the labels
  // are built, so threads that arrive together wait and share one vector rather than each making
  // its own.
  static std::mutex mutex;
  static std::shared_ptr<const std::vector<std::string>> numbered;
  const std::lock_guard<std::mutex> lock(mutex);
  // Row-number labels depend on the record count alone, so the count is the whole key. A table of
  // another length replaces the cached vector, while panels made earlier keep theirs alive through
  // their own pointer.
  if (!numbered || numbered->size() != table.records.size()) {
    numbered = std::make_shared<const std::vector<std::string>>(record_labels(table, -1));
  }
  return numbered;
}

}  // namespace

template <class Read>
void SeriesPanel::read_column(int c, Read read) {
  const std::size_t records = table_.records.size();
  Column& column = columns_[static_cast<std::size_t>(c)];
  // A column listed twice is read once; its second turn stops here.
  if (column.kinds.size() == records) return;
  column.kinds.resize(records);
  column.numbers.assign(records, 0.0);
  // A running count with one entry more than the records. Kinds number, missing, number give 0, 0,
  // 1, 1, so records a to b hold missing_before[b + 1] - missing_before[a] missing values.
  column.missing_before.assign(records + 1, 0);
  for (std::size_t r = 0; r < records; ++r) {
    column.kinds[r] = read(r, column.numbers[r]);
    const bool missing = column.kinds[r] == CellKind::kMissing;
    const bool bad = !missing && column.kinds[r] != CellKind::kNumber;
    // A bad cell is only noted here, not thrown, so it matters just to callers that ask
    // check_numeric about this column.
    if (bad && column.first_bad < 0) column.first_bad = static_cast<int>(r);
    column.missing_before[r + 1] = column.missing_before[r] + (missing ? 1 : 0);
  }
}

SeriesPanel::SeriesPanel(const files::SeriesTable& table, int date_column,
                         const std::vector<int>& columns)
    : table_(table),
      column_index_(table),
      date_column_(date_column),
      labels_(period_labels(table, date_column)),
      columns_(table.names.size()) {
  for (int c : columns) {
    read_column(c, [&](std::size_t r, double& number) {
      const std::string& text = table.records[r].fields[static_cast<std::size_t>(c)];
      const std::optional<double> value = cell_number(text);
      if (!value) return cell_kind(text);
      number = *value;
      return CellKind::kNumber;
    });
  }
}

SeriesPanel::SeriesPanel(const files::SeriesTable& table, int date_column,
                         const std::vector<int>& columns, const std::vector<const double*>& numbers)
    : table_(table),
      column_index_(table),
      date_column_(date_column),
      labels_(period_labels(table, date_column)),
      columns_(table.names.size()) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const double* values = numbers[i];
    read_column(columns[i], [&](std::size_t r, double& number) {
      // Only two kinds can come from here, so first_bad stays -1 and check_numeric passes these
      // columns.
      if (std::isnan(values[r])) return CellKind::kMissing;
      number = values[r];
      return CellKind::kNumber;
    });
  }
}

void SeriesPanel::check_numeric(int c) const {
  const Column& read = column(c);
  if (read.first_bad >= 0) fail_not_a_number(table_, read.first_bad, c, read.kinds[read.first_bad]);
}

void SeriesPanel::check_labels(int first, int last) const {
  if (date_column_ < 0) return;
  {
    // The lock is let go during the check itself. Two threads may then check the same span, which
    // does no harm as the set keeps it once; a check that throws leaves the span unrecorded.
    std::lock_guard<std::mutex> lock(checked_mutex_);
    if (checked_.contains({first, last})) return;
  }
  prepare::check_labels(table_, date_column_, *labels_, first, last);
  std::lock_guard<std::mutex> lock(checked_mutex_);
  checked_.insert({first, last});
}

}  // namespace prepare
