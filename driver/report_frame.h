// The lines that open and close the report: the version, the precision and the run's times.
#pragma once

#include "numeric/real_type.h"
#include "report/record_writer.h"

namespace driver {

// The version line, the precision's line for a run in double precision, and
// the run's start time and date.
void write_report_header(report::RecordWriter& report, numeric::Precision precision);

// The run's end time and date.
void write_run_end(report::RecordWriter& report);

}  // namespace driver
