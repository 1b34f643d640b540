// One design on a series file, its periods and its parameters: a preparation
// before its files are formed.
#pragma once

#include <vector>

#include "files/parameter_file.h"
#include "prepare/command_line.h"
#include "prepare/design.h"
#include "prepare/sample_range.h"
#include "prepare/series_panel.h"

namespace prepare {

struct PreparedSample {
  Design design;
  SampleRange range;
  files::RunParameters parameters;
};

// The columns of the series file that `design` reads, each once, in the
// order it first reads them.
std::vector<int> design_sources(const Design& design);

// The periods and parameters of `design` on the panel, which must have read
// every column of the design, with every check a preparation makes: the
// columns hold numbers, the sample has no missing value inside it, its
// labels are in order, and the program takes the run. Throws PrepareError or
// files::InputError.
PreparedSample prepare_sample(const SeriesPanel& panel, Design design,
                              const PrepareOptions& options);

}  // namespace prepare
