// quorvantelis-pairs-mpi: every ordered pair of a panel tested by the ranks of an MPI job.
#include <mpi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cluster/build_fingerprint.h"
#include "cluster/channel.h"
#include "cluster/same_build.h"
#include "cluster/work_tally.h"
#include "driver/exit_status.h"
#include "driver/process_setup.h"
#include "pairs/command_line.h"
#include "pairs/exit_status.h"
#include "pairs/pairs_run.h"
#include "pairs_cluster/pair_hand_out.h"
#include "pairs_cluster/pair_peer.h"
#include "prepare/prepare_error.h"
#include "sources_hash.h"

namespace {

const char* const kUsage =
    "usage: quorvantelis-pairs-mpi SERIES.csv --lags P [options], as the ranks of an\n"
    "       MPI job:\n"
    "         mpirun -np R --bind-to none quorvantelis-pairs-mpi SERIES.csv --lags P ...\n"
    "       quorvantelis-pairs-mpi --help | --version\n"
    "\n"
    "Runs quorvantelis-pairs as an MPI job: rank 0 reads SERIES.csv and writes\n"
    "every output, the journal and the console lines, byte for byte those of\n"
    "quorvantelis-pairs with the same options; the other ranks test the pairs\n"
    "rank 0 hands them, one a thread, and read and write no file. Rank 0 tests\n"
    "pairs on its own threads too. With --reports every pair is tested on rank 0,\n"
    "which writes their folders. The options are those of quorvantelis-pairs\n"
    "(quorvantelis-pairs --help); --threads is each rank's.\n"
    "\n"
    "Exit status: as quorvantelis-pairs, and 5 when a rank fails, the messages\n"
    "between ranks break, or a rank is a different build from rank 0's.\n";

// The precision this rank's command line asks for, which every rank's must
// share; a command line that cannot be read is told by rank 0 once the
// builds are compared, and meanwhile asks for the default.
numeric::Precision asked_precision(int argc, char** argv) {
  try {
    return pairs::parse_command_line(argc, argv).precision;
  } catch (const prepare::PrepareError&) {
    return numeric::Precision::kSingle;
  }
}

// 0 when every rank runs rank 0's build in its precision, else status 5 on
// every rank and rank 0's line; either way every rank took part (`clean`).
int check_builds(cluster::Channel& channel, numeric::Precision precision, bool& clean) {
  return pairs::exit_status([&] {
    cluster::require_same_builds(channel, cluster::this_build(cluster::kSourcesHash, precision),
                                 clean);
    return 0;
  });
}

// The pairs each rank above 0 tested (a diagnostic for checking the hand-out).
void write_tally(const pairs_cluster::PairHandOut& hand_out) {
  const std::vector<long> tallies = hand_out.tallies();
  std::vector<std::string> lines;
  for (std::size_t r = 1; r < tallies.size(); ++r) {
    lines.push_back("rank " + std::to_string(r) + ": " + std::to_string(tallies[r]) + " pairs");
  }
  cluster::write_work_tally(lines);
}

int run_rank_0(int argc, char** argv, cluster::Channel& channel, bool& clean) {
  // Open MPI sends SIGKILL moments after it passes a signal on as SIGTERM.
  driver::tell_stop_at_once("quorvantelis-pairs");
  pairs_cluster::PairHandOut hand_out(channel, std::vector<std::string>(argv, argv + argc),
                                      driver::stop_signal());
  const int status = pairs::exit_status([&] {
    const pairs::PairsOptions options = pairs::parse_command_line(argc, argv);
    switch (options.action) {
      case pairs::PairsOptions::Action::kHelp: std::fputs(kUsage, stdout); return 0;
      case pairs::PairsOptions::Action::kVersion:
        std::printf("quorvantelis-pairs-mpi %s\n", pairs::kVersion);
        return 0;
      default: return pairs::run_pairs(options, &hand_out);
    }
  });
  // The other ranks are stopped however the run ended; a failure to do so
  // is told only when the run itself had nothing to tell.
  const int ending = pairs::exit_status([&] {
    clean = hand_out.finish();
    if (clean && status == 0) write_tally(hand_out);
    return 0;
  });
  return status != 0 ? status : ending;
}

}  // namespace

int main(int argc, char** argv) {
  int provided = 0;
  if (MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided) != MPI_SUCCESS ||
      provided < MPI_THREAD_FUNNELED) {
    std::fprintf(stderr, "quorvantelis-pairs: MPI cannot be started with threads\n");
    return driver::kClusterFailure;
  }
  driver::prepare_process();
  bool clean = false;
  int status;
  {
    cluster::Channel channel;
    status = check_builds(channel, asked_precision(argc, argv), clean);
    if (status == 0) {
      if (channel.rank() == 0) {
        status = run_rank_0(argc, argv, channel, clean);
      } else {
        status = pairs::exit_status(
            [&] { return pairs_cluster::PairPeer(channel, driver::stop_signal()).serve(); });
        clean = status == 0;
      }
    }
  }
  // After a signal or a failure the job is coming down: MPI_Finalize would
  // wait for ranks that may be gone.
  if (clean) MPI_Finalize();
  return status;
}
