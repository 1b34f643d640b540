// Reading the names file back.
#include "files/names_file.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>

#include "files/series_csv.h"

namespace files {
namespace {

// Turns the records of a names file into columns, then answers questions about them: names to
// show, the causing series, and the lags added beyond the tested ones. The answers rest on the
// order of the columns, the dependent variable first and the tested regressors last.
// dependent_series looks at the first column, so it needs a list that is not empty.
int lag_of(const SeriesRecord& record, const std::string& file) {
  const std::string& text = record.fields[2];
  if (text.empty()) return 0;
  int lag = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), lag);
  // from_chars stops at the first character it cannot use, so the end is checked as well: "2x" and
  // "1.5" fail there, while a number too large for int sets ec.
  if (ec != std::errc() || end != text.data() + text.size() || lag < 0) {
    throw InputError(file, record.line,
                     "column 3 (lag): not a whole number: " + quoted_input(text));
  }
  return lag;
}

}  // namespace

std::string long_column_name(std::string_view name, std::string_view series, int lag) {
  if (series.empty()) return std::string(name);
  std::string text(series);
  if (lag != 0) text.append(1, '_').append(std::to_string(lag));
  return text;
}

std::string ColumnNames::long_name(std::size_t j) const {
  const NamedColumn& c = columns[j];
  return long_column_name(c.name, c.series, c.lag);
}

std::string ColumnNames::dependent_series() const {
  return columns.front().series.empty() ? columns.front().name : columns.front().series;
}

std::vector<std::string> ColumnNames::cause_series(int numcause) const {
  std::vector<std::string> series;
  // The min keeps the unsigned subtraction from wrapping when numcause exceeds the number of
  // columns: 7 columns and numcause 2 start at 5, numcause 9 at 0.
  const std::size_t first = columns.size() - std::min(columns.size(), std::size_t(numcause));
  for (std::size_t j = first; j < columns.size(); ++j) {
    const std::string& s = columns[j].series.empty() ? columns[j].name : columns[j].series;
    if (std::find(series.begin(), series.end(), s) == series.end()) series.push_back(s);
  }
  return series;
}

int ColumnNames::augmentation_lags(int numcause) const {
  const std::size_t tested = columns.size() - std::min(columns.size(), std::size_t(numcause));
  // Each causing series' longest tested lag; its lags beyond that among the
  // other regressors are the augmentation's.
  std::map<std::string, int> longest;
  for (std::size_t j = tested; j < columns.size(); ++j) {
    int& lag = longest[columns[j].series];
    lag = std::max(lag, columns[j].lag);
  }
  if (longest.empty()) return 0;
  int untested = 0;
  for (std::size_t j = 1; j < tested; ++j) {
    const auto cause = longest.find(columns[j].series);
    // Columns of no series share the empty key in the map, so they are ruled out here lest a
    // constant count as a lag.
    if (cause != longest.end() && !columns[j].series.empty() && columns[j].lag > cause->second) {
      ++untested;
    }
  }
  // The count covers all causing series together, so it is divided by their number: two series
  // tested to lag 4, each also present at lags 5 and 6, give 4 / 2 = 2. An uneven total is rounded
  // down.
  return untested / static_cast<int>(longest.size());
}

ColumnNames read_names(InputFile& file) {
  const SeriesTable table = read_series_csv(file);
  const std::vector<std::string> header = {"name", "column", "lag"};
  if (table.names != header) {
    throw InputError(table.file, 1, "not a names file's header 'name,column,lag'");
  }
  ColumnNames names;
  for (const SeriesRecord& record : table.records) {
    names.columns.push_back({record.fields[0], record.fields[1], lag_of(record, table.file)});
  }
  return names;
}

std::optional<ColumnNames> read_names_if_present(const std::string& path) {
  std::error_code error;
  // Given an error code, exists() returns false on failure instead of throwing, so a path that
  // cannot be examined counts as absent.
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  InputFile file(path);
  return read_names(file);
}

}  // namespace files
