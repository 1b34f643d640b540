// A series file as the designs made from it read it: each record's label, and
// each cell's kind and number, found once.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/series_csv.h"
#include "prepare/cell_text.h"
#include "prepare/column_index.h"

namespace prepare {

// The cells of the columns asked for, read once, so that many designs on the
// same file (every pair of its series) share the reading; afterwards only
// read, so that threads may share it. The table must outlive it.
class SeriesPanel {
 public:
  // Each record's label from column `date_column` (-1: its row number), and
  // the kind and number of every cell of `columns`.
  SeriesPanel(const files::SeriesTable& table, int date_column, const std::vector<int>& columns);
  // The same of series held as numbers, `numbers[i]` column columns[i]'s
  // values record by record, NaN for a missing one and every other value
  // finite: what the cells of the shortest decimals of those numbers read
  // as, without their texts. The table's records need hold only the date
  // column's field.
  SeriesPanel(const files::SeriesTable& table, int date_column, const std::vector<int>& columns,
              const std::vector<const double*>& numbers);

  const files::SeriesTable& table() const { return table_; }
  // The table's columns by name, for the designs built on the panel.
  const ColumnIndex& column_index() const { return column_index_; }
  int date_column() const { return date_column_; }
  const std::vector<std::string>& labels() const { return *labels_; }

  // Record r's cell of column c, one of the columns read.
  CellKind kind(int r, int c) const { return column(c).kinds[static_cast<std::size_t>(r)]; }
  // Its number, for a cell of kind kNumber.
  double number(int r, int c) const { return column(c).numbers[static_cast<std::size_t>(r)]; }
  // The numbers of column c, record by record (0 for a cell of another kind).
  const double* numbers(int c) const { return column(c).numbers.data(); }
  // [r]: how many of column c's records before record r are missing, for r
  // from 0 to the count of records; a design's periods are checked for
  // missing values with two look-ups a series, however long the sample.
  const int* missing_before(int c) const { return column(c).missing_before.data(); }
  // Throws InputError as check_numeric_column does at the column's first
  // cell that is neither a number nor missing.
  void check_numeric(int c) const;
  // With a date column, prepare's check of the labels of records first ..
  // last (period_labels.h), made once for each span however many designs
  // share it.
  void check_labels(int first, int last) const;

 private:
  struct Column {
    std::vector<CellKind> kinds;
    std::vector<double> numbers;
    std::vector<int> missing_before;
    int first_bad = -1;  // the first record of neither kind, or -1
  };
  const Column& column(int c) const { return columns_[static_cast<std::size_t>(c)]; }
  // Reads column c once: `read(r, number)` gives record r's kind, and its
  // number when the kind is kNumber.
  template <class Read>
  void read_column(int c, Read read);

  const files::SeriesTable& table_;
  ColumnIndex column_index_;
  int date_column_;
  // Shared by the panels of one length without a date column.
  std::shared_ptr<const std::vector<std::string>> labels_;
  std::vector<Column> columns_;  // by the table's column; empty for one not read
  mutable std::mutex checked_mutex_;
  mutable std::set<std::pair<int, int>> checked_;  // spans whose labels passed
};

}  // namespace prepare
