// Reading the run's design from the names file and the parameter file.
#include "plot/run_design.h"

#include <algorithm>
#include <filesystem>

#include "files/input_file.h"
#include "files/input_warnings.h"
#include "files/parameter_file.h"
#include "files/series_csv.h"

namespace plot {
namespace {

// quorvantelis-prepare's names file, beside the data file it describes.
constexpr const char* kNamesFileName = "quorvantelis_names.csv";

std::string path_in(const std::string& folder, const char* name) {
  return (std::filesystem::path(folder) / name).string();
}

bool exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::optional<files::RunParameters> read_parameters(const std::string& path) {
  if (!exists(path)) return std::nullopt;
  try {
    files::InputFile file(path);
    files::RunParameters p;
    files::InputWarnings warnings;
    for (const files::ParameterRecord& record : files::kParameterRecords) {
      files::read_record(file, p, record.record, warnings);
    }
    return p;
  } catch (const files::InputError&) {
    return std::nullopt;
  }
}

// The series column of each data column, in the data file's order.
std::optional<std::vector<std::string>> read_column_series(const std::string& path) {
  if (!exists(path)) return std::nullopt;
  try {
    files::InputFile file(path);
    const files::SeriesTable table = files::read_series_csv(file);
    const int series = table.column("column");
    if (series < 0 || table.records.empty()) return std::nullopt;
    std::vector<std::string> columns;
    for (const files::SeriesRecord& record : table.records) {
      columns.push_back(record.fields[static_cast<std::size_t>(series)]);
    }
    return columns;
  } catch (const files::InputError&) {
    return std::nullopt;
  }
}

}  // namespace

RunDesign read_run_design(const std::string& folder) {
  RunDesign design;
  const std::optional<files::RunParameters> p =
      read_parameters(path_in(folder, files::kParameterFileName));
  if (p) {
    design.numlag = p->numlag;
    design.numsim = p->numsim;
    design.iwild = p->iwild;
  }
  const std::optional<std::vector<std::string>> columns =
      read_column_series(path_in(folder, kNamesFileName));
  if (!columns) return design;
  design.dependent = columns->front();
  if (!p || p->numcause < 1 || static_cast<std::size_t>(p->numcause) >= columns->size()) {
    return design;
  }
  for (auto column = columns->end() - p->numcause; column != columns->end(); ++column) {
    if (std::find(design.causes.begin(), design.causes.end(), *column) == design.causes.end()) {
      design.causes.push_back(*column);
    }
  }
  return design;
}

}  // namespace plot
