// The columns of a series file by name, sorted once, for the many designs
// that look their series up in the same file.
#pragma once

#include <string_view>
#include <vector>

#include "files/series_csv.h"

namespace prepare {

// Finds a column as find_column does (prepare/design.h), in logarithmic
// time. The table must outlive it and keep its names.
class ColumnIndex {
 public:
  explicit ColumnIndex(const files::SeriesTable& table);

  const files::SeriesTable& table() const { return table_; }

  // find_column(table(), name, option): the column `name` names, or the
  // same PrepareError, word for word, when none or two columns have it.
  int find(std::string_view name, const char* option) const;

 private:
  // A header name without the blanks around it, and the first two columns
  // that have it (second -1 when only one does).
  struct Entry {
    std::string_view name;
    int first;
    int second;
  };

  const files::SeriesTable& table_;
  std::vector<Entry> entries_;  // by name
};

}  // namespace prepare
