// The names file and its listing on the console.
#include "prepare/names_file.h"

#include <algorithm>

#include "files/sample_data.h"
#include "files/series_csv.h"

namespace prepare {

// Writes a design's columns, in their order, as the text of a names file and as a console list.
// The file gives each name with its series and lag, and the list gives each name with its origin.
// The list's heading depends on names_kept_apart, which looks for a column whose name differs from
// its plain one.
std::string names_file_text(const Design& design) {
  std::string text = "name,column,lag\n";
  for (const DesignColumn& column : design.columns) {
    text += files::csv_field(column.name) + ',' + files::csv_field(column.series) + ',' +
            (column.source < 0 ? "" : std::to_string(column.lag)) + '\n';
  }
  return text;
}

bool names_kept_apart(const Design& design) {
  return std::any_of(design.columns.begin(), design.columns.end(),
                     [](const DesignColumn& column) { return column.name != plain_name(column); });
}

std::vector<std::string> names_listing(const Design& design, const std::string& names_path) {
  std::vector<std::string> lines = {
      names_kept_apart(design)
          ? "names in the data file, some shortened further to keep them apart (also in " +
                names_path + "):"
          : "names in the data file (also in " + names_path + "):"};
  for (const DesignColumn& column : design.columns) {
    std::string name = column.name;
    // Without the maximum, resize would cut a name longer than kNameLength.
    name.resize(std::max(name.size(), files::kNameLength), ' ');
    lines.push_back("  " + name + "  " + column.origin);
  }
  return lines;
}

}  // namespace prepare
