// The program's own files, shared by quorvantelis and its tools.
#pragma once

#include "files/data_file.h"
#include "files/input_file.h"
#include "files/input_warnings.h"
#include "files/parameter_file.h"
#include "files/periods_file.h"
#include "files/results_table.h"
#include "files/sample_data.h"
#include "files/window_file.h"
