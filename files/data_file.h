// The data file: free-format names and observations, and the first-observations block.
#pragma once

#include "files/input_file.h"
#include "files/input_warnings.h"
#include "files/sample_data.h"
#include "report/record_writer.h"

namespace files {

inline constexpr const char* kDataFileName = "quorvantelis_data.csv";

// Reads the names row (numreg + 1 names) and n rows of numreg + 1 numbers
// each into `data`, the first numlag regressor columns being lags of y.
// Throws InputError, naming the file, the line and the field, for input it
// cannot take; notes in `warnings` what it takes but finds suspicious.
void read_data_file(InputFile& file, int n, int numreg, int numlag, SampleData& data,
                    InputWarnings& warnings);

// The first-observations block, written when 1 <= numdataprint <= 4000.
void print_first_observations(report::RecordWriter& report, int numdataprint, int numreg,
                              const SampleData& data);

}  // namespace files
