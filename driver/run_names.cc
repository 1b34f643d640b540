// Checking the labels and long names that stand beside the data file.
#include "driver/run_names.h"

#include <filesystem>
#include <system_error>

#include "files/periods_file.h"
#include "files/results_table.h"

namespace driver {

const char* RunNames::results_header() const {
  return labels.empty() ? files::kResultsHeader : files::kLabelledResultsHeader;
}

std::string note_name(std::string name) {
  for (char& c : name) {
    // Each such character becomes one blank, so the length stays the same: `a,b` turns into `a b`.
    if (c == ',' || c == '"' || c == '\n' || c == '\r') c = ' ';
  }
  return name;
}

namespace {

std::vector<std::string> checked_labels(std::vector<std::string> labels, int n) {
  // Only too few labels are refused. Extra ones are kept untrimmed, so for n = 100, 99 labels
  // throw while 103 pass and labels.size() exceeds n.
  if (labels.size() < static_cast<std::size_t>(n)) {
    throw files::InputError(std::string(files::kPeriodsFileName) + ": has labels for " +
                            std::to_string(labels.size()) + " periods, but the data file has " +
                            std::to_string(n));
  }
  return labels;
}

void take_long_names(RunNames& names, const std::optional<files::ColumnNames>& columns,
                     int numreg) {
  if (!columns) return;
  // The one extra column is the dependent variable at index 0, so numreg = 4 needs exactly 5
  // names, neither fewer nor more.
  if (columns->columns.size() != static_cast<std::size_t>(numreg) + 1) {
    throw files::InputError(std::string(files::kNamesFileName) + ": names " +
                            std::to_string(columns->columns.size()) +
                            " columns, but the data file has " + std::to_string(numreg + 1));
  }
  for (std::size_t j = 0; j < columns->columns.size(); ++j) {
    names.long_names.push_back(columns->long_name(j));
    // Both lists grow together, so index j means the same column in each. shown() tests note_names
    // alone to decide whether there are long names.
    names.note_names.push_back(note_name(names.long_names.back()));
  }
}

}  // namespace

RunNames run_names(std::optional<std::vector<std::string>> labels,
                   const std::optional<files::ColumnNames>& columns, int n, int numreg) {
  RunNames names;
  if (labels) names.labels = checked_labels(std::move(*labels), n);
  take_long_names(names, columns, numreg);
  return names;
}

// The periods file is checked before the names file is read, so that a
// short one is what the user hears of first.
RunNames read_run_names(int n, int numreg) {
  RunNames names;
  std::error_code error;
  // With the error code passed in, a failed lookup returns false instead of throwing, and the
  // labels then stay empty as if there were no periods file.
  if (std::filesystem::exists(files::kPeriodsFileName, error)) {
    names.labels = checked_labels(files::read_periods(files::kPeriodsFileName), n);
  }
  take_long_names(names, files::read_names_if_present(files::kNamesFileName), numreg);
  return names;
}

}  // namespace driver
