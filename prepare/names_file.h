// Which column and lag each name of the data file stands for: the names file
// beside the prepared inputs, and the same list for the console.
#pragma once

#include <string>
#include <vector>

#include "files/names_file.h"
#include "prepare/design.h"

namespace prepare {

inline constexpr const char* kNamesFileName = files::kNamesFileName;

// The header "name,column,lag", then a line per column of the data file in
// its order: the name, the series' name and the lag, each a CSV field as the
// periods file writes its labels; the constant's column and lag are empty.
// LF line ends.
std::string names_file_text(const Design& design);

// Whether some column's name is not its plain name (prepare/design.h), so
// that the name alone no longer tells which series it is.
bool names_kept_apart(const Design& design);

// The console's list of the names: a heading naming `names_path`, then
// "  NAME  WHAT" per column, the names padded to 8 characters.
std::vector<std::string> names_listing(const Design& design, const std::string& names_path);

}  // namespace prepare
