// The test's inputs as the parameter file and the data file give them.
#pragma once

#include "api/design.h"
#include "files/parameter_file.h"
#include "files/sample_data.h"

namespace driver {

// The n observations and numreg columns of `data` that `p` names, with the
// data file's names and the roles of the columns.
api::TestDesign test_design(const files::SampleData& data, const files::RunParameters& p);

}  // namespace driver
