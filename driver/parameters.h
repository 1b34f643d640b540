// The parameter file: reading, echo, checks and the split-point set-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/exit_status.h"
#include "files/input_file.h"
#include "files/input_warnings.h"
#include "files/parameter_file.h"
#include "numeric/dimensions.h"
#include "report/record_writer.h"

namespace driver {

using files::InputError;
using files::InputFile;
using files::InputWarnings;
using files::kParameterFileName;
using files::mw;
using files::Record;
using files::RunParameters;
using namespace files::records;

// Records 1 to 11 with their echo lines and checks, then the checks that need
// several of them and the n * numlag warning.
void read_parameters(InputFile& file, report::RecordWriter& report, RunParameters& p,
                     InputWarnings& warnings);

// numreg, the split-point interval, its lines and the weights.
void set_up_split_points(report::RecordWriter& report, RunParameters& p);

// Record 12 with its echo line and checks. False when lengthwindow is above
// n, the way to ask for the full sample alone: no window is tested.
bool read_lengthwindow(InputFile& parameters, report::RecordWriter& report, RunParameters& p,
                       InputWarnings& warnings);

// The split points of the windows, their lines and weights, replacing those
// of the full sample.
void set_window_split_points(report::RecordWriter& report, RunParameters& p);

// weight[tau] = 1 / nsplit for every tau of taumin .. taumax.
void fill_weights(RunParameters& p);

}  // namespace driver
