// Normalising the labels and transforming the series of a table.
#include "prepare/prepared_series.h"

#include <algorithm>
#include <utility>

#include "files/input_file.h"
#include "files/period_label.h"
#include "prepare/cell_text.h"
#include "prepare/design.h"
#include "prepare/prepare_error.h"
#include "prepare/shown_text.h"
#include "prepare/transforms.h"

namespace prepare {
namespace {

// One text per record, blanks trimmed, so that index r here and in the periods read from these
// texts is record r of the table.
std::vector<std::string> column_texts(const files::SeriesTable& table, int c) {
  std::vector<std::string> texts;
  for (const files::SeriesRecord& record : table.records) {
    texts.emplace_back(trimmed(record.fields[c]));
  }
  return texts;
}

// Monthly, quarterly and annual labels are rewritten; labels of another frequency stay as the file
// has them.
bool normalised(int frequency) { return frequency == 12 || frequency == 4 || frequency == 1; }

void check_frequency(const files::SeriesTable& table, int c, const files::PeriodColumn& column,
                     int frequency) {
  // A negative off_frequency means that no label disagrees with the frequency asked for; otherwise
  // it is the index of the record to report.
  if (column.off_frequency < 0) return;
  const files::SeriesRecord& at = table.records[static_cast<std::size_t>(column.off_frequency)];
  throw files::InputError(table.file, at.line,
                          "column " + quoted_text(trimmed(table.names[c])) + ": " +
                              quoted_text(trimmed(at.fields[c])) + " is no period of --frequency " +
                              std::to_string(frequency));
}

// The label of the record whose period `text` names at the column's
// frequency; `text` itself when none does.
std::string label_named(const std::string& text, const files::PeriodColumn& column,
                        const files::SeriesTable& table, int c) {
  // A daily column is looked up with frequency 0 instead of kDaily. The text comes back unchanged
  // when it is no period or the column lacks that period; record_of() then refuses it under the
  // option's name.
  const int frequency = column.frequency == files::kDaily ? 0 : column.frequency;
  const auto period = files::parse_period_label(text, frequency);
  if (!period) return text;
  const auto found = std::find(column.periods.begin(), column.periods.end(), period);
  if (found == column.periods.end()) return text;
  return std::string(trimmed(table.records[found - column.periods.begin()].fields[c]));
}

// Puts the labels in their normal form and then the bounds. The bounds must come second, because
// label_named() returns the text the table holds at that moment: with monthly labels, a --from
// written in another accepted form becomes the rewritten label of its record, which record_of()
// later matches character by character.
void normalise_labels(files::SeriesTable& table, PrepareOptions& options) {
  if (options.date.empty()) {
    if (options.frequency > 0) throw PrepareError("--frequency needs --date, the labels it reads");
    return;
  }
  const int c = find_column(table, options.date, "--date");
  const files::PeriodColumn column =
      files::read_period_column(column_texts(table, c), options.frequency);
  check_frequency(table, c, column, options.frequency);
  // Labels that were not recognised as periods stay as written, and --from and --to must then
  // match them exactly.
  if (column.frequency == 0) return;
  if (normalised(column.frequency)) {
    for (std::size_t r = 0; r < table.records.size(); ++r) {
      // A record whose label gave no period keeps its text.
      if (column.periods[r])
        table.records[r].fields[c] = files::period_label_text(*column.periods[r]);
    }
  }
  for (std::optional<std::string>* bound : {&options.from, &options.to}) {
    if (*bound) *bound = label_named(**bound, column, table, c);
  }
}

}  // namespace

// Works on a copy or on the transformed table, so `table` stays as read; only `options` is changed
// for the caller.
files::SeriesTable prepared_series(const files::SeriesTable& table, const std::vector<int>& used,
                                   PrepareOptions& options) {
  files::SeriesTable prepared =
      options.transforms.empty() ? table : transformed_table(table, options.transforms, used);
  normalise_labels(prepared, options);
  return prepared;
}

files::SeriesTable prepared_series(files::SeriesTable&& table, const std::vector<int>& used,
                                   PrepareOptions& options) {
  // A named rvalue reference is an lvalue, so this call picks the const overload above and does
  // not recurse.
  if (!options.transforms.empty()) return prepared_series(table, used, options);
  normalise_labels(table, options);
  return std::move(table);
}

}  // namespace prepare
