// Locking the chart's folder, and telling the chart's file from the inputs.
#include "plot/chart_destination.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "plot/plot_options.h"
#include "report/output_file.h"

namespace plot {
namespace {

// A file is the same as another when it has the same device and inode, so
// that "./x", "sub/../x" and links to x all count as x.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

files::FolderLock lock_chart_folder(const std::string& out) {
  const std::string parent = std::filesystem::path(out).parent_path().string();
  const std::string folder = parent.empty() ? "." : parent;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    throw report::OutputError(out + ": cannot be written: " + std::strerror(errno));
  }
  if (!S_ISDIR(st.st_mode)) {
    throw report::OutputError(out + ": cannot be written: " + std::strerror(ENOTDIR));
  }
  return files::FolderLock(folder);
}

void check_not_an_input(const std::string& out, const std::string& results,
                        const std::string& periods) {
  const char* input = same_file(out, results)                       ? "the results table"
                      : !periods.empty() && same_file(out, periods) ? "the periods file"
                                                                    : nullptr;
  if (input != nullptr) throw UsageError(out + ": is " + input + "; give --out another file");
}

}  // namespace plot
