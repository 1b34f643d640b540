// What the files beside a results table tell of the run: the series tested and the design.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/names_file.h"
#include "files/parameter_file.h"

namespace plot {

// What the files beside the results tell of the run; each part unset when
// its file is missing or not one this program wrote.
struct RunDesign {
  // From the names file: the dependent series and the causing ones, in
  // their first order, each once.
  std::optional<std::string> dependent;
  std::vector<std::string> causes;
  int augment = 0;  // further lags of each series, never tested
  // From the parameter file.
  std::optional<int> numlag, numsim, iwild;
};

// The design told by the parameter file's records through lengthwindow
// and the names file's columns, either unset when its file is missing or
// malformed. The names file's last `numcause` columns are the causing
// ones, so the causes need both.
RunDesign run_design_of(const std::optional<files::RunParameters>& p,
                        const std::optional<files::ColumnNames>& names);

// The design told by the names file and the parameter file in `folder`.
// The names file's last `numcause` columns are the causing ones, so the
// causes need both files. A chart is drawn without them: a file that is
// missing or malformed leaves its part unset.
RunDesign read_run_design(const std::string& folder);

}  // namespace plot
