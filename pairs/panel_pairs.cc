// Choosing the series to pair.
#include "pairs/panel_pairs.h"

#include <algorithm>

#include "numeric/dimensions.h"
#include "prepare/cell_text.h"
#include "prepare/design.h"
#include "prepare/lag_selection.h"
#include "prepare/prepare_error.h"
#include "prepare/shown_text.h"

namespace pairs {
namespace {

// Decides which columns of the series table are paired and lists the ordered pairs of them. The
// --date and --exog columns are found first, because the choice of series skips or refuses them.
// Without --series, a column is taken when it holds at least one number and otherwise only missing
// cells; with --series, the named columns are taken in the order given, without that check. The
// pairs index the list of chosen series, not the table's columns.
bool holds_numbers_only(const files::SeriesTable& table, int column) {
  bool number = false;
  for (const files::SeriesRecord& record : table.records) {
    const prepare::CellKind kind = prepare::cell_kind(record.fields[column]);
    if (kind == prepare::CellKind::kNumber) {
      number = true;
    } else if (kind != prepare::CellKind::kMissing) {
      return false;
    }
  }
  return number;
}

bool contains(const std::vector<int>& columns, int column) {
  return std::find(columns.begin(), columns.end(), column) != columns.end();
}

std::vector<int> chosen_columns(const files::SeriesTable& table, const PairsOptions& options,
                                const PanelSeries& series) {
  std::vector<int> columns;
  if (options.series_names.empty()) {
    for (int c = 0; c < static_cast<int>(table.names.size()); ++c) {
      if (c == series.date_column || contains(series.exog_columns, c)) continue;
      if (holds_numbers_only(table, c)) columns.push_back(c);
    }
    return columns;
  }
  for (const std::string& name : options.series_names) {
    const int c = prepare::find_column(table, name, "--series");
    const std::string quoted = prepare::quoted_text(name);
    // Compared by column and not by spelling, so two names that find the same column are refused
    // as well.
    if (contains(columns, c)) throw prepare::PrepareError("--series names " + quoted + " twice");
    if (c == series.date_column) {
      throw prepare::PrepareError("--series " + quoted + " is the --date column");
    }
    if (contains(series.exog_columns, c)) {
      throw prepare::PrepareError("--series " + quoted + " is also given to --exog");
    }
    columns.push_back(c);
  }
  return columns;
}

}  // namespace

PanelSeries panel_series(const files::SeriesTable& table, const PairsOptions& options) {
  PanelSeries series;
  if (!options.date.empty())
    series.date_column = prepare::find_column(table, options.date, "--date");
  for (const std::string& name : options.exog) {
    series.exog_columns.push_back(prepare::find_column(table, name, "--exog"));
  }
  series.columns = chosen_columns(table, options, series);
  if (series.columns.size() < 2) {
    throw prepare::PrepareError(
        table.file + " has " +
        files::counted(static_cast<int>(series.columns.size()), "numeric series") +
        " to pair besides --date and --exog; pairs need two");
  }
  // Names are added in the order of the columns, so one index serves both lists.
  for (int c : series.columns) series.names.emplace_back(prepare::trimmed(table.names[c]));
  const int count = static_cast<int>(series.columns.size());
  // Both directions of two series are pairs of their own, so n series give n * (n - 1): three give
  // (0,1), (0,2), (1,0), (1,2), (2,0), (2,1). The run matches its results to pairs by position, so
  // a resumed run relies on this order staying the same.
  for (int y = 0; y < count; ++y) {
    for (int x = 0; x < count; ++x) {
      if (x != y) series.pairs.push_back({y, x});
    }
  }
  return series;
}

// Each byte outside the kept set becomes one underscore, so "US GDP" and "oil" give "US_GDP__oil".
std::string pair_folder_name(const std::string& dependent, const std::string& cause) {
  auto plain = [](std::string name) {
    for (char& c : name) {
      const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
      if (!kept) c = '_';
    }
    return name;
  };
  return plain(dependent) + "__" + plain(cause);
}

std::vector<int> read_columns(const PanelSeries& series) {
  std::vector<int> columns = series.columns;
  columns.insert(columns.end(), series.exog_columns.begin(), series.exog_columns.end());
  return columns;
}

int pair_columns(const PairsOptions& options) {
  // The largest order a criterion may choose, and the augmentation lags of
  // both series.
  const prepare::PrepareOptions widest = prepare::widest_order(options);
  // With 4 lags, a constant, one exogenous series, 4 cause lags and an augmentation of 1, this is
  // 4 + 1 + 1 + 4 + 2 = 12 columns.
  const int k = widest.lags + (options.constant ? 1 : 0) + static_cast<int>(options.exog.size()) +
                widest.cause_lag_count() + 2 * options.augment;
  return std::min(k, numeric::kMaxColumns);
}

}  // namespace pairs
