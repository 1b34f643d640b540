// Listing the columns of an augmented design.
#include "prepare/design_listing.h"

#include <algorithm>

#include "files/input_file.h"
#include "files/sample_data.h"

namespace prepare {

// Tells the role from the position alone, so it depends on the order build_design lays down. With
// P = 2, D = 1, a constant and one cause at Q = 2, numlag is 3, numreg() 7 and numcause 2: columns
// 1 to 3 are lags, 4 and 5 are kept, 6 and 7 are tested.
std::string column_role(const Design& design, int j) {
  const DesignColumn& column = design.columns[static_cast<std::size_t>(j)];
  if (j == 0) return "dependent";
  if (j <= design.numlag) {
    return column.augmentation ? "augmentation lag of the dependent, regenerated in the bootstrap"
                               : "lag of the dependent";
  }
  if (j > design.numreg() - design.numcause) return "tested";
  return column.augmentation ? "augmentation lag, kept, never tested" : "kept";
}

std::vector<std::string> design_listing(const Design& design, int augment,
                                        const std::string& names_path) {
  std::vector<std::string> lines = {
      "columns of the data file, with " + files::counted(augment, "augmentation lag") +
      " of the dependent and of each causing series, which the test keeps in both models "
      "(also in " +
      names_path + "):"};
  for (int j = 0; j < static_cast<int>(design.columns.size()); ++j) {
    const DesignColumn& column = design.columns[static_cast<std::size_t>(j)];
    std::string name = column.name;
    // Pads short names so the descriptions line up; the max keeps resize from cutting a longer
    // one. Width is counted in bytes.
    name.resize(std::max(name.size(), files::kNameLength), ' ');
    lines.push_back("  " + name + "  " + column.origin + ": " + column_role(design, j));
  }
  return lines;
}

}  // namespace prepare
