// Looking columns up by name in an index sorted once.
#include "prepare/column_index.h"

#include <algorithm>
#include <string>

#include "prepare/cell_text.h"
#include "prepare/design.h"

namespace prepare {

ColumnIndex::ColumnIndex(const files::SeriesTable& table) : table_(table) {
  entries_.reserve(table.names.size());
  for (std::size_t j = 0; j < table.names.size(); ++j) {
    entries_.push_back(Entry{trimmed(table.names[j]), static_cast<int>(j), -1});
  }
  // Stable, so that the columns of one name stay in the file's order.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.name < b.name; });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (kept > 0 && entries_[kept - 1].name == entries_[i].name) {
      if (entries_[kept - 1].second < 0) entries_[kept - 1].second = entries_[i].first;
    } else {
      entries_[kept++] = entries_[i];
    }
  }
  entries_.resize(kept);
}

int ColumnIndex::find(std::string_view name, const char* option) const {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), name,
                                   [](const Entry& e, std::string_view n) { return e.name < n; });
  if (at != entries_.end() && at->name == name && at->second < 0) return at->first;
  // A column missing or named twice: the message is find_column's own.
  return find_column(table_, name, option);
}

}  // namespace prepare
