// Series transformed before their lags are built: logs, differences and
// percentage changes, applied to the series as read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/series_csv.h"

namespace prepare {

struct Design;

enum class Transform { kLog, kDiff, kLogDiff, kPct };

// The name a transform goes by: log, diff, log-diff, pct.
const char* transform_name(Transform transform);
// The transform of that name, if any.
std::optional<Transform> transform_named(std::string_view name);

// The transforms a command line asks for: by series, each from its option
// (--log NAMES ...), and one for every series used (--transform all=KIND).
struct SeriesTransforms {
  struct Named {
    std::string option;
    std::vector<std::string> names;
    Transform transform;
  };
  std::vector<Named> named;
  std::optional<Transform> all;

  bool empty() const { return named.empty() && !all; }
  // The transform of series `name`: its own, or else the one for all.
  std::optional<Transform> of(std::string_view name) const;
};

// The table with each column that `transforms` names, and with `all` each of
// `used`, replaced by its transform record by record: log x, x - x(-1),
// log x - log x(-1), or 100 (log x - log x(-1)). A value is written as the
// shortest text that reads back as it; it is missing ("NA") where a value
// it needs is missing, and in the first record of a differenced series.
// Throws PrepareError for a series no column has or one given to two
// options, and InputError naming the line and column for a field that is
// not a number or missing, and for the log of a value that is not positive.
files::SeriesTable transformed_table(const files::SeriesTable& table,
                                     const SeriesTransforms& transforms,
                                     const std::vector<int>& used);

// Each column of a transformed series told as what it is, for the listing
// on the console: "lag 2 of log-diff('gdp')", "column pct('dax')".
void note_transforms(Design& design, const SeriesTransforms& transforms);

}  // namespace prepare
