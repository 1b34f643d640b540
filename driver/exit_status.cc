// The exit status of a run and its message.
#include "driver/exit_status.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <system_error>

#include "api/errors.h"
#include "driver/command_line.h"
#include "driver/parameters.h"
#include "driver/process_setup.h"
#include "driver/run.h"
#include "engine/thread_pool.h"
#include "files/input_file.h"
#include "report/output_file.h"

namespace driver {
namespace {

// The status comes straight back, so a handler can print its line and return in one statement.
int fail(const char* message, int status) {
  std::fprintf(stderr, "quorvantelis: %s\n", message);
  return status;
}

}  // namespace

// Handlers are tried from the top and the first match wins, so the std::exception one has to stay
// below those for its derived types. Above them it would turn std::bad_alloc into status 70
// instead of 4.
int exit_status(const std::function<int()>& run) {
  try {
    return run();
  } catch (const RunStopped& stopped) {
    // An empty reason ends the run with its status and no line on standard error.
    if (!stopped.reason.empty()) fail(stopped.reason.c_str(), stopped.status);
    return stopped.status;
  } catch (const RunInterrupted& stop) {
    // The signal handler may have written the stop's line already; a second one would break the
    // rule of one line per run.
    if (!stop_told()) {
      std::fprintf(stderr, "quorvantelis: stopped by %s %s\n", signal_name(stop.signal),
                   stop.where.c_str());
    }
    // SIGINT (2) gives 130 and SIGTERM (15) gives 143.
    return 128 + stop.signal;
  } catch (const UsageError& error) {
    return fail(error.what(), kInputError);
  } catch (const InputError& error) {
    return fail(error.what(), kInputError);
  } catch (const report::OutputError& error) {
    return fail(error.what(), kOutputError);
  } catch (const api::TestError& error) {
    // The design and options come from the parameters, whose checks come first.
    return fail(error.what(), kParameterError);
  } catch (const std::bad_alloc&) {
    return fail("out of memory", kOutOfMemory);
  } catch (const engine::ThreadStartError& error) {
    const std::string message =
        "out of memory: " + std::string(error.what()) + "; give fewer --threads";
    return fail(message.c_str(), kOutOfMemory);
  } catch (const std::system_error& error) {
    // Only starting the threads throws it: the system's resources are short.
    const std::string message =
        std::string("out of memory: cannot start a thread (") + error.what() + ")";
    return fail(message.c_str(), kOutOfMemory);
  } catch (const std::exception& error) {
    const std::string message = std::string("internal error: ") + error.what();
    return fail(message.c_str(), kInternalError);
  } catch (...) {
    // A thrown value outside std::exception has no what() to print, hence the fixed text.
    return fail("internal error: an exception of no known kind", kInternalError);
  }
}

}  // namespace driver
