// Writing a data file the program reads: a names row, then one row per period.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace files {

// The names row, each name quoted, then each row's values as the texts
// given, all separated by commas, LF line ends. The texts are numbers as the
// reader takes them: writing them as given keeps every digit.
std::string data_file_text(const std::vector<std::string>& names,
                           const std::vector<std::vector<std::string>>& rows);

// Writes data_file_text to `path`; throws report::OutputError naming the file
// when it cannot be written.
void write_data_file(const std::string& path, const std::vector<std::string>& names,
                     const std::vector<std::vector<std::string>>& rows);

}  // namespace files
