// Run control: the command line, the run, its checks, summaries, windows, checkpoint and exit status.
#pragma once

#include "driver/checkpoint.h"
#include "driver/clock.h"
#include "driver/cluster_link.h"
#include "driver/command_line.h"
#include "driver/exit_status.h"
#include "driver/fit_findings.h"
#include "driver/parameters.h"
#include "driver/process_setup.h"
#include "driver/results_rows.h"
#include "driver/rolling_windows.h"
#include "driver/run.h"
#include "driver/summary_report.h"
