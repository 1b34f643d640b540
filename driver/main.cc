// quorvantelis: Granger-causality tests with bootstrap inference, run in the working directory.
#include <cstdio>

#include "driver/command_line.h"
#include "driver/comparison_tally.h"
#include "driver/exit_status.h"
#include "driver/process_setup.h"
#include "driver/run.h"

// The process is prepared first, so that a file opened later cannot take the descriptor of a
// closed standard stream. The command line is parsed inside the callback, where exit_status turns
// a UsageError into a status and a message.
int main(int argc, char** argv) {
  driver::prepare_process();
  const int status = driver::exit_status([&] {
    const driver::RunOptions options = driver::parse_command_line(argc, argv);
    switch (options.action) {
      case driver::RunOptions::Action::kHelp: std::fputs(driver::kUsage, stdout); return 0;
      case driver::RunOptions::Action::kVersion:
        std::printf("quorvantelis %s\n", driver::kVersion);
        return 0;
      default: return driver::run_program(options);
    }
  });
  driver::write_comparison_tally();
  return status;
}
