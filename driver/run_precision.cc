// Choosing a run's precision from its command line and its options file.
#include "driver/run_precision.h"

#include <cerrno>
#include <string>

#include <unistd.h>

#include "files/input_file.h"

namespace driver {

numeric::Precision run_precision(const RunOptions& options, const char* options_file) {
  constexpr numeric::Precision kDefault = numeric::Precision::kSingle;
  // The command line wins before the options file is touched, so its contents cannot affect such a
  // run.
  if (options.precision) return *options.precision;
  // errno is read only after access has failed and before another call can change it. A failure
  // other than ENOENT does not select the default: the file is still opened below.
  if (::access(options_file, F_OK) != 0 && errno == ENOENT) return kDefault;
  files::InputFile file(options_file);
  const files::FolderOptions folder = files::read_options_file(file);
  if (!folder.precision) return kDefault;
  if (options.cluster != nullptr && *folder.precision != kDefault) {
    const std::string name = files::precision_name(*folder.precision);
    throw files::InputError(file.name(), folder.precision_line,
                            "quorvantelis-mpi takes the precision from the command line of "
                            "every rank, not from this file: give them --precision " +
                                name);
  }
  return *folder.precision;
}

}  // namespace driver
