// quorvantelis-mpi: the run of quorvantelis shared by the ranks of an MPI job.
#include <mpi.h>

#include <cstdio>
#include <cstdlib>

#include "cluster/channel.h"
#include "cluster/coordinator.h"
#include "cluster/peer.h"
#include "cluster/same_build.h"
#include "cluster/work_tally.h"
#include "driver/command_line.h"
#include "driver/exit_status.h"
#include "driver/process_setup.h"
#include "driver/run.h"
#include "numeric/kernels.h"
#include "report/output_file.h"
#include "sources_hash.h"

namespace {

const char* const kUsage =
    "usage: quorvantelis-mpi [--threads N] [--kernels B] [--precision P] [--resume],\n"
    "       as the ranks of an MPI job:\n"
    "         mpirun -np R --bind-to none quorvantelis-mpi [--threads N] [--resume]\n"
    "       quorvantelis-mpi --help | --version\n"
    "\n"
    "Runs quorvantelis as an MPI job: rank 0 reads quorvantelis.inp and\n"
    "quorvantelis_data.csv in its working folder and writes every output file\n"
    "and console line, byte for byte those of quorvantelis; the other ranks\n"
    "test generated samples that rank 0 hands them, and read and write no file.\n"
    "\n"
    "  --threads N    run on N threads on each rank (default: every CPU the\n"
    "                 rank may use)\n"
    "  --kernels B    compute with build B of the SIMD kernels: portable, avx2 or\n"
    "                 avx512 (default: avx2 where the rank's CPU has it); rank 0\n"
    "                 refuses a build its CPU lacks, another rank runs its own\n"
    "                 default instead; every build gives the same bytes\n"
    "  --precision P  compute in single (the default) or double precision; every\n"
    "                 rank is given the same, and rank 0 refuses a folder whose\n"
    "                 quorvantelis.options asks for another\n"
    "  --resume       continue a stopped run after its last finished window\n"
    "  --help         show this text\n"
    "  --version      show the program's version\n"
    "\n"
    "Exit status: as quorvantelis, and 5 when a rank fails, the messages\n"
    "between ranks break, or a rank is a different build from rank 0's.\n";

// The blocks each rank above 0 tested, one line a rank (a diagnostic for
// checking the hand-out).
void write_tally(const cluster::Coordinator& coordinator) {
  const auto& tallies = coordinator.tallies();
  std::vector<std::string> lines;
  for (std::size_t r = 1; r < tallies.size(); ++r) {
    lines.push_back("rank " + std::to_string(r) + ": " + std::to_string(tallies[r].blocks) +
                    " blocks, " + std::to_string(tallies[r].samples) + " generated samples");
  }
  cluster::write_work_tally(lines);
}

// The precision this rank's command line asks for, which every rank's must
// share; a command line that cannot be read is told by rank 0 once the
// builds are compared, and meanwhile asks for the default.
numeric::Precision asked_precision(int argc, char** argv) {
  try {
    return driver::parse_command_line(argc, argv, numeric::CpuFeatures{true, true})
        .precision.value_or(numeric::Precision::kSingle);
  } catch (const driver::UsageError&) {
    return numeric::Precision::kSingle;
  }
}

// 0 when every rank runs rank 0's build in its precision, else status 5 on
// every rank and rank 0's line. Either way every rank took part, so that the
// job is still whole (`clean`).
int check_builds(cluster::Channel& channel, numeric::Precision precision, bool& clean) {
  return driver::exit_status([&] {
    cluster::require_same_builds(channel, cluster::this_build(cluster::kSourcesHash, precision),
                                 clean);
    return 0;
  });
}

int run_rank_0(int argc, char** argv, numeric::Precision precision, cluster::Channel& channel,
               bool& clean) {
  // Open MPI sends SIGKILL moments after it passes a signal on as SIGTERM.
  driver::tell_stop_at_once();
  cluster::Coordinator coordinator(channel, precision, driver::stop_signal());
  int status = driver::exit_status([&] {
    driver::RunOptions options = driver::parse_command_line(argc, argv);
    options.cluster = &coordinator;
    switch (options.action) {
      case driver::RunOptions::Action::kHelp: std::fputs(kUsage, stdout); return 0;
      case driver::RunOptions::Action::kVersion:
        std::printf("quorvantelis-mpi %s\n", driver::kVersion);
        return 0;
      default: return driver::run_program(options);
    }
  });
  // The other ranks are stopped however the run ended; a failure to do so
  // is told only when the run itself had nothing to tell.
  const int ending = driver::exit_status([&] {
    clean = coordinator.finish();
    if (clean && status == 0) write_tally(coordinator);
    return 0;
  });
  return status != 0 ? status : ending;
}

// Tests the blocks rank 0 hands this rank, in Real.
template <numeric::RealType Real>
int serve_blocks(cluster::Channel& channel, int threads) {
  return cluster::PeerOf<Real>(channel, threads, driver::stop_signal()).serve();
}

int run_other_rank(int argc, char** argv, numeric::Precision precision, cluster::Channel& channel,
                   bool& clean) {
  // Rank 0 tells of a command line it cannot take, and then that there is no
  // run. A build of the kernels that rank 0's CPU runs and this one's lacks
  // gives way here to this CPU's default: every build gives the same bits.
  driver::RunOptions options;
  try {
    options = driver::parse_command_line(argc, argv, numeric::CpuFeatures{true, true});
  } catch (const driver::UsageError&) {
  }
  numeric::choose_kernels(options.kernels);
  const int status = driver::exit_status([&] {
    return precision == numeric::Precision::kSingle
               ? serve_blocks<float>(channel, options.threads)
               : serve_blocks<double>(channel, options.threads);
  });
  clean = status == 0;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  int provided = 0;
  if (MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided) != MPI_SUCCESS ||
      provided < MPI_THREAD_FUNNELED) {
    std::fprintf(stderr, "quorvantelis: MPI cannot be started with threads\n");
    return driver::kClusterFailure;
  }
  driver::prepare_process();
  bool clean = false;
  int status;
  {
    cluster::Channel channel;
    const numeric::Precision precision = asked_precision(argc, argv);
    status = check_builds(channel, precision, clean);
    if (status == 0) {
      status = channel.rank() == 0 ? run_rank_0(argc, argv, precision, channel, clean)
                                   : run_other_rank(argc, argv, precision, channel, clean);
    }
  }
  // After a signal or a failure the job is coming down: MPI_Finalize would
  // wait for ranks that may be gone.
  if (clean) MPI_Finalize();
  return status;
}
