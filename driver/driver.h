// Run control, input and reporting.
#pragma once

#include "driver/clock.h"
#include "files/data_file.h"
#include "files/input_file.h"
#include "driver/parameters.h"
#include "driver/rolling_windows.h"
#include "driver/run.h"
#include "files/sample_data.h"
#include "driver/summary_report.h"
