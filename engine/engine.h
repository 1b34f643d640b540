// The split-sample causality test engine.
#pragma once

#include "engine/block_tester.h"
#include "engine/bootstrap.h"
#include "engine/mse_f.h"
#include "engine/regression_design.h"
#include "engine/regression_printout.h"
#include "engine/remote_testers.h"
#include "engine/split_stats.h"
#include "engine/split_test.h"
#include "engine/test_runner.h"
#include "engine/thread_pool.h"
#include "engine/sample_output.h"
