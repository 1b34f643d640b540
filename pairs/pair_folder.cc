// Running quorvantelis in a pair's folder.
#include "pairs/pair_folder.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "api/causality_run.h"
#include "driver/process_setup.h"
#include "files/input_file.h"
#include "files/results_table.h"
#include "pairs/pairs_run.h"
#include "pairs/panel_pairs.h"
#include "prepare/output_files.h"
#include "prepare/prepare.h"

namespace pairs {
namespace {

// quorvantelis, installed and built beside this program.
std::string program_beside() {
  char self[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) throw report::OutputError("cannot find quorvantelis: /proc/self/exe unreadable");
  std::string path(self, static_cast<std::size_t>(length));
  // The cut keeps the slash: "/opt/bin/x" gives "/opt/bin/" and then "/opt/bin/quorvantelis".
  return path.substr(0, path.rfind('/') + 1) + "quorvantelis";
}

// Runs `program` --threads N in `folder`; returns its wait status. Between
// fork and exec only calls safe in a process of many threads.
int run_in(const std::string& program, const std::string& folder, int threads) {
  // The strings and argv are made before the fork: allocating in the child could wait forever on a
  // heap lock that another thread held at the fork.
  const std::string count = std::to_string(threads);
  const std::string errors = kPairErrorsFileName;
  const char* argv[] = {program.c_str(), "--threads", count.c_str(), nullptr};
  const pid_t child = ::fork();
  if (child < 0)
    throw report::OutputError(std::string("cannot start quorvantelis: ") + std::strerror(errno));
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    // _exit, unlike exit, neither runs the parent's exit handlers nor flushes its copied stdio
    // buffers. 127 tells report_pair that the program did not start.
    if (::chdir(folder.c_str()) != 0 || null < 0) ::_exit(127);
    // The name is relative, so this open must come after the chdir to land in the pair's folder.
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (err < 0) ::_exit(127);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err, 2);
    ::execv(program.c_str(), const_cast<char* const*>(argv));
    ::_exit(127);
  }
  int status = 0;
  // A signal may interrupt the wait while the child still runs, so EINTR waits again.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR)
      throw report::OutputError(std::string("quorvantelis: ") + std::strerror(errno));
  }
  return status;
}

// Empty when the file is missing or empty; report_pair then leaves the reason out of its message.
std::string first_line(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

PairRows report_pair(const PairsOptions& options, const prepare::SeriesPanel& panel,
                     const std::string& dependent, const std::string& cause,
                     const std::string& folders, int threads) {
  prepare::PrepareOptions o = options;
  o.dependent = dependent;
  o.causes = {cause};
  // Prepared before any folder is made, so a pair that is refused here leaves nothing on disk.
  const prepare::Preparation preparation = prepare::prepare_table(panel.table(), o);
  const std::string folder = folders + "/" + pair_folder_name(dependent, cause);
  // The parent folder is shared by the pairs, so finding it already there is no error.
  if (::mkdir(folders.c_str(), 0777) != 0 && errno != EEXIST) {
    throw report::OutputError(folders + ": cannot be made: " + std::strerror(errno));
  }
  prepare::write_prepared_files(folder, preparation.files, true);
  const int status = run_in(program_beside(), folder, threads);
  // A status above 128 is the usual way to tell of a death by signal. It counts as a cancellation
  // only if this process saw a stop signal too; otherwise it is a failure below.
  if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 128)) {
    if (driver::stop_signal().load() != 0) throw api::Cancelled{};
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // A child killed by signal 9 gives 128 + 9 = 137. A 127 is thrown as code 2, though the
    // message still says 127.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const std::string why = first_line(folder + "/" + kPairErrorsFileName);
    throw PairFailure{code == 127 ? 2 : code, "quorvantelis in " + folder + " ended with status " +
                                                  std::to_string(code) +
                                                  (why.empty() ? "" : ": " + why)};
  }
  files::InputFile results(folder + "/" + files::kResultsFileName);
  PairRows rows{files::read_results(results, options.precision)};
  // The pairs' tables and journal name periods by number, as a pair tested
  // in memory does; the labels stay in the pair folder's own table.
  for (files::ResultRow& row : rows.rows) row.labels.reset();
  return rows;
}

}  // namespace pairs
