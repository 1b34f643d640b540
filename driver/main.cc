// quorvantelis: Granger-causality tests with bootstrap inference, run in the working directory.
#include <cstdio>
#include <new>
#include <string>
#include <system_error>

#include "driver/command_line.h"
#include "files/input_file.h"
#include "driver/parameters.h"
#include "driver/process_setup.h"
#include "driver/run.h"
#include "report/output_file.h"

namespace {

// The exit statuses, as the README lists them.
constexpr int kInputError = 2;
constexpr int kOutputError = 3;
constexpr int kOutOfMemory = 4;

int fail(const char* message, int status) {
  std::fprintf(stderr, "quorvantelis: %s\n", message);
  return status;
}

int run(const driver::RunOptions& options) {
  switch (options.action) {
    case driver::RunOptions::Action::kHelp:
      std::fputs(driver::kUsage, stdout);
      return 0;
    case driver::RunOptions::Action::kVersion:
      std::printf("quorvantelis %s\n", driver::kVersion);
      return 0;
    default:
      return driver::run_program(options);
  }
}

}  // namespace

int main(int argc, char** argv) {
  driver::prepare_process();
  try {
    return run(driver::parse_command_line(argc, argv));
  } catch (const driver::RunStopped& stopped) {
    if (!stopped.reason.empty()) fail(stopped.reason.c_str(), stopped.status);
    return stopped.status;
  } catch (const driver::RunInterrupted& stop) {
    std::fprintf(stderr, "quorvantelis: stopped by %s %s\n", driver::signal_name(stop.signal),
                 stop.where.c_str());
    return 128 + stop.signal;
  } catch (const driver::UsageError& error) {
    return fail(error.what(), kInputError);
  } catch (const driver::InputError& error) {
    return fail(error.what(), kInputError);
  } catch (const report::OutputError& error) {
    return fail(error.what(), kOutputError);
  } catch (const std::bad_alloc&) {
    return fail("out of memory", kOutOfMemory);
  } catch (const std::system_error& error) {
    // Only starting the threads throws it: the system's resources are short.
    const std::string message = std::string("out of memory: cannot start a thread (") +
                                error.what() + ")";
    return fail(message.c_str(), kOutOfMemory);
  }
}
