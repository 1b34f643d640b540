// quorvantelis-pairs: the Granger-causality test of every ordered pair of a panel's series.
#include <cstdio>

#include "driver/process_setup.h"
#include "pairs/command_line.h"
#include "pairs/exit_status.h"
#include "pairs/pairs_run.h"

// Prepares the process, then parses the options and runs the chosen action inside exit_status.
// Parsing belongs inside that call too, so that a usage error gets its status and line like any
// other failure.
int main(int argc, char** argv) {
  driver::prepare_process();
  return pairs::exit_status([&] {
    const pairs::PairsOptions options = pairs::parse_command_line(argc, argv);
    switch (options.action) {
      case pairs::PairsOptions::Action::kHelp: std::fputs(pairs::kUsage, stdout); return 0;
      case pairs::PairsOptions::Action::kVersion:
        std::printf("quorvantelis-pairs %s\n", pairs::kVersion);
        return 0;
      default: return pairs::run_pairs(options);
    }
  });
}
