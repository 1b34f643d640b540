// Writing the tally of a distributed run's work.
#include "cluster/work_tally.h"

#include <cstdio>
#include <cstdlib>

#include "report/output_file.h"

namespace cluster {

// Writes the lines to the file named by an environment variable, stopping at the first failed
// write.
void write_work_tally(const std::vector<std::string>& lines) {
  const char* path = std::getenv("QUORVANTELIS_WORK_TALLY");
  if (path == nullptr) return;
  std::FILE* file = std::fopen(path, "w");
  bool ok = file != nullptr;
  for (std::size_t i = 0; ok && i < lines.size(); ++i) {
    ok = std::fprintf(file, "%s\n", lines[i].c_str()) > 0;
  }
  // Closed even after a failed write. The close counts too, because buffered text may fail only
  // then.
  if (file != nullptr) ok = std::fclose(file) == 0 && ok;
  if (!ok) throw report::OutputError(std::string(path) + ": cannot be written");
}

}  // namespace cluster
