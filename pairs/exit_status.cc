// The statuses and lines of a run over the pairs.
#include "pairs/exit_status.h"

#include <cstdio>
#include <new>
#include <string>

#include "driver/exit_status.h"
#include "driver/process_setup.h"
#include "driver/run.h"
#include "engine/thread_pool.h"
#include "files/input_file.h"
#include "pairs/pairs_run.h"
#include "prepare/prepare_error.h"
#include "report/output_file.h"

namespace pairs {
namespace {

// Maps each way a run can end to an exit status and at most one line on standard error.
// exit_status calls the run inside a single try block; its handlers pass errors to fail and stop
// signals to stopped, which stays silent if the signal handler has already told the user.
int fail(const std::string& message, int status) {
  std::fprintf(stderr, "quorvantelis-pairs: %s\n", message.c_str());
  return status;
}

// A stop signal's status, and its line unless the handler wrote it.
int stopped(int signal, const std::string& where) {
  if (!driver::stop_told()) {
    std::fprintf(stderr, "quorvantelis-pairs: stopped by %s %s\n", driver::signal_name(signal),
                 where.c_str());
  }
  // The shell's convention for a death by signal: SIGINT, 2, gives 130 and SIGTERM, 15, gives 143.
  return 128 + signal;
}

}  // namespace

// A normal return passes through unchanged. Exceptions of types not listed here go on to the
// caller, so a new kind of error needs its own handler.
int exit_status(const std::function<int()>& run) {
  try {
    return run();
  } catch (const PairFailure& failure) {
    return fail(failure.message, failure.status);
  } catch (const PairsInterrupted& stop) {
    return stopped(stop.signal, stop_place(stop.finished, stop.total));
  } catch (const driver::RunInterrupted& stop) {
    return stopped(stop.signal, stop.where);
  } catch (const driver::RunStopped& stop) {
    return fail(stop.reason, stop.status);
  } catch (const prepare::PrepareError& error) {
    return fail(error.what(), driver::kInputError);
  } catch (const files::InputError& error) {
    return fail(error.what(), driver::kInputError);
  } catch (const report::OutputError& error) {
    return fail(error.what(), driver::kOutputError);
  } catch (const std::bad_alloc&) {
    return fail("out of memory", driver::kOutOfMemory);
  } catch (const engine::ThreadStartError& error) {
    return fail("out of memory: " + std::string(error.what()) + "; give fewer --threads",
                driver::kOutOfMemory);
  }
}

}  // namespace pairs
