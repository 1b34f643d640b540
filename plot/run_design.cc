// Reading the run's design from the names file and the parameter file.
#include "plot/run_design.h"

#include <filesystem>

#include "files/input_file.h"
#include "files/names_file.h"
#include "files/parameter_file.h"

namespace plot {
namespace {

// Builds a RunDesign from two files of one folder. Each reader turns a missing or malformed file
// into nullopt, and run_design_of fills only what its inputs support, so the caller gets a partly
// unset design instead of a files::InputError. The dependent series needs the names alone.
std::string path_in(const std::string& folder, const char* name) {
  return (std::filesystem::path(folder) / name).string();
}

std::optional<files::RunParameters> read_parameters(const std::string& path) {
  std::error_code error;
  // With the error_code overload a lookup that fails counts as no file and does not throw.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  try {
    files::InputFile file(path);
    return files::read_parameters_through(file, files::records::kRecordLengthwindow);
  } catch (const files::InputError&) {
    return std::nullopt;
  }
}

// The names file's columns, none when the file is missing or malformed.
std::optional<files::ColumnNames> read_names(const std::string& path) {
  try {
    return files::read_names_if_present(path);
  } catch (const files::InputError&) {
    return std::nullopt;
  }
}

}  // namespace

RunDesign run_design_of(const std::optional<files::RunParameters>& p,
                        const std::optional<files::ColumnNames>& names) {
  RunDesign design;
  if (p) {
    design.numlag = p->numlag;
    design.numsim = p->numsim;
    design.iwild = p->iwild;
  }
  if (!names || names->columns.empty()) return design;
  design.dependent = names->dependent_series();
  // At least one column must be left that is not a cause: of 3 columns, a numcause of 1 or 2
  // passes, while 0 or 3 adds no causes. Testing below 1 first keeps a negative count from the
  // unsigned cast.
  if (!p || p->numcause < 1 || static_cast<std::size_t>(p->numcause) >= names->columns.size()) {
    return design;
  }
  design.causes = names->cause_series(p->numcause);
  design.augment = names->augmentation_lags(p->numcause);
  return design;
}

RunDesign read_run_design(const std::string& folder) {
  return run_design_of(read_parameters(path_in(folder, files::kParameterFileName)),
                       read_names(path_in(folder, files::kNamesFileName)));
}

}  // namespace plot
