// Comparing the results table's modification time with its report's.
#include "plot/report_age.h"

#include <sys/stat.h>

#include <filesystem>

#include "files/input_file.h"

namespace plot {
namespace {

// Stats the results table and the report in the same folder, and refuses the table when the
// report's modification time is strictly later, seconds compared first and nanoseconds only when
// the seconds are equal.
bool later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

}  // namespace

void check_not_older_than_report(const std::string& results) {
  const std::string report =
      std::filesystem::path(results).replace_filename(kReportFileName).string();
  struct stat table {
  }, report_stat{};
  if (::stat(results.c_str(), &table) != 0 || ::stat(report.c_str(), &report_stat) != 0) return;
  // Equal times pass, so a table and a report stamped at the same instant are accepted.
  if (!later(report_stat.st_mtim, table.st_mtim)) return;
  throw files::InputError(results + ": older than the report beside it, " + report +
                          " (a stopped run may have left it); run quorvantelis again");
}

}  // namespace plot
