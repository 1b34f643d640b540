// quorvantelis-pairs: the Granger-causality test of every ordered pair of a panel's series.
#include <cstdio>
#include <new>

#include "driver/process_setup.h"
#include "engine/thread_pool.h"
#include "files/input_file.h"
#include "pairs/command_line.h"
#include "pairs/pairs_run.h"
#include "prepare/prepare_error.h"
#include "report/output_file.h"

namespace {

int fail(const char* message, int status) {
  std::fprintf(stderr, "quorvantelis-pairs: %s\n", message);
  return status;
}

int run(int argc, char** argv) {
  try {
    const pairs::PairsOptions options = pairs::parse_command_line(argc, argv);
    switch (options.action) {
      case pairs::PairsOptions::Action::kHelp: std::fputs(pairs::kUsage, stdout); return 0;
      case pairs::PairsOptions::Action::kVersion:
        std::printf("quorvantelis-pairs %s\n", pairs::kVersion);
        return 0;
      default: return pairs::run_pairs(options);
    }
  } catch (const pairs::PairFailure& failure) {
    return fail(failure.message.c_str(), failure.status);
  } catch (const pairs::PairsInterrupted& stop) {
    std::fprintf(stderr,
                 "quorvantelis-pairs: stopped by %s after %d of %d pairs; quorvantelis-pairs "
                 "--resume with the same options goes on from there\n",
                 driver::signal_name(stop.signal), stop.finished, stop.total);
    return 128 + stop.signal;
  } catch (const prepare::PrepareError& error) {
    return fail(error.what(), 2);
  } catch (const files::InputError& error) {
    return fail(error.what(), 2);
  } catch (const report::OutputError& error) {
    return fail(error.what(), 3);
  } catch (const std::bad_alloc&) {
    return fail("out of memory", 4);
  } catch (const engine::ThreadStartError& error) {
    const std::string message =
        "out of memory: " + std::string(error.what()) + "; give fewer --threads";
    return fail(message.c_str(), 4);
  }
}

}  // namespace

int main(int argc, char** argv) {
  driver::prepare_process();
  return run(argc, argv);
}
