// Transforming the series of a table before a design reads them.
#include "prepare/transforms.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>

#include "files/input_file.h"
#include "prepare/cell_text.h"
#include "prepare/design.h"
#include "prepare/prepare_error.h"
#include "prepare/shown_text.h"

namespace prepare {
namespace {

// Rewrites chosen columns of a series table as logs, differences or percentage changes, still as
// text cells. column_transforms first settles which column gets which transform, then
// transform_column walks each one's records, with level giving the value or its log. Source and
// result are separate tables, so a difference is taken from values not yet transformed. The name
// table here serves look-ups both ways, and note_transforms later words the same choices into a
// design's column origins.
constexpr std::array<std::pair<Transform, const char*>, 4> kNames = {
    {{Transform::kLog, "log"},
     {Transform::kDiff, "diff"},
     {Transform::kLogDiff, "log-diff"},
     {Transform::kPct, "pct"}}};

bool takes_log(Transform transform) { return transform != Transform::kDiff; }
bool differences(Transform transform) { return transform != Transform::kLog; }

// The shortest form of a double takes at most 24 characters, so the buffer suffices and the error
// code goes unread. to_chars writes no terminating null, hence the string is bounded by the
// returned pointer.
std::string number_text(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Record r's value of column c on the scale the transform differences: the
// number or its log; none when missing.
std::optional<double> level(const files::SeriesTable& table, int r, int c, Transform transform) {
  const std::string& text = table.records[static_cast<std::size_t>(r)].fields[c];
  const std::optional<double> value = cell_number(text);
  if (!value) {
    const CellKind kind = cell_kind(text);
    if (kind != CellKind::kMissing) fail_not_a_number(table, r, c, kind);
    return std::nullopt;
  }
  if (!takes_log(transform)) return value;
  // Written as a negation so that a NaN would be refused along with zero and the negatives.
  if (!(*value > 0.0)) {
    throw files::InputError(table.file, table.records[static_cast<std::size_t>(r)].line,
                            "column " + quoted_text(trimmed(table.names[c])) + ": " +
                                quoted_text(trimmed(text)) + " has no log (" +
                                transform_name(transform) + " takes positive values only)");
  }
  return std::log(*value);
}

// Column c of `into` replaced by its transform of column c of `table`.
void transform_column(const files::SeriesTable& table, int c, Transform transform,
                      files::SeriesTable& into) {
  std::optional<double> before;
  for (std::size_t r = 0; r < table.records.size(); ++r) {
    const std::optional<double> now = level(table, static_cast<int>(r), c, transform);
    std::optional<double> value = now;
    if (differences(transform)) {
      // Both neighbours are needed, so one gap costs two records: 100, 110, NA, 121 under diff
      // becomes NA, 10, NA, NA. The first record has nothing before it and is NA as well.
      value = now && before ? std::optional<double>(*now - *before) : std::nullopt;
      // The values are already logs here, so 100 followed by 110 gives about 9.53, not 10.
      if (value && transform == Transform::kPct) *value = 100.0 * *value;
    }
    into.records[r].fields[c] = value ? number_text(*value) : "NA";
    // Set even when the value is missing; keeping the older one would difference across the gap.
    before = now;
  }
}

// Each column's transform, named options first, then `all` for the columns used.
std::map<int, Transform> column_transforms(const files::SeriesTable& table,
                                           const SeriesTransforms& transforms,
                                           const std::vector<int>& used) {
  std::map<int, Transform> chosen;
  std::map<int, std::string> option_of;
  for (const SeriesTransforms::Named& named : transforms.named) {
    for (const std::string& name : named.names) {
      const int c = find_column(table, name, named.option);
      // Keyed by the column found, so a column can be claimed once over all the named options;
      // at->second is the option that claimed it first.
      const auto [at, added] = option_of.emplace(c, named.option);
      if (!added) {
        throw PrepareError("column " + quoted_text(name) + " is given to both " + at->second +
                           " and " + named.option);
      }
      chosen[c] = named.transform;
    }
  }
  if (transforms.all) {
    // emplace leaves an entry that is already there, so a column's own transform wins over the one
    // for all, and a column repeated in `used` changes nothing.
    for (int c : used) chosen.emplace(c, *transforms.all);
  }
  return chosen;
}

}  // namespace

const char* transform_name(Transform transform) {
  for (const auto& [t, name] : kNames) {
    if (t == transform) return name;
  }
  return "";
}

std::optional<Transform> transform_named(std::string_view name) {
  for (const auto& [t, n] : kNames) {
    if (name == n) return t;
  }
  return std::nullopt;
}

std::optional<Transform> SeriesTransforms::of(std::string_view name) const {
  for (const Named& n : named) {
    for (const std::string& series : n.names) {
      if (series == name) return n.transform;
    }
  }
  // Reached when no option names the series; it is empty when there is no transform for all
  // either.
  return all;
}

files::SeriesTable transformed_table(const files::SeriesTable& table,
                                     const SeriesTransforms& transforms,
                                     const std::vector<int>& used) {
  // The copy carries over the columns left alone, the labels and the line numbers; only the chosen
  // fields are overwritten below.
  files::SeriesTable transformed = table;
  for (const auto& [c, transform] : column_transforms(table, transforms, used)) {
    transform_column(table, c, transform, transformed);
  }
  return transformed;
}

void note_transforms(Design& design, const SeriesTransforms& transforms) {
  for (DesignColumn& column : design.columns) {
    // A column with a negative source is passed over before its name is looked up, since otherwise
    // a transform for all would be noted on it too.
    const std::optional<Transform> transform =
        column.source < 0 ? std::nullopt : transforms.of(column.series);
    if (!transform) continue;
    const std::string what =
        std::string(transform_name(*transform)) + "(" + quoted_text(column.series) + ")";
    column.origin =
        column.lag == 0 ? "column " + what : "lag " + std::to_string(column.lag) + " of " + what;
  }
}

}  // namespace prepare
