// The text of a data file, and writing it.
#include "files/data_file_writer.h"

#include "files/series_csv.h"
#include "report/output_file.h"

namespace files {
namespace {

// Builds the whole text in memory, quoting the names but passing the row values through untouched,
// then writes it to the file in one piece. The names row and the value rows share one joiner, so
// an empty row still yields a bare line end.
void append_row(std::string& text, const std::vector<std::string>& fields) {
  for (std::size_t j = 0; j < fields.size(); ++j) {
    // The comma goes before each field but the first, so "a" and "b" give "a,b" with none
    // trailing.
    if (j > 0) text.push_back(',');
    text += fields[j];
  }
  text.push_back('\n');
}

}  // namespace

std::string data_file_text(const std::vector<std::string>& names,
                           const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> quoted;
  for (const std::string& name : names) quoted.push_back(quoted_field(name));
  std::string text;
  append_row(text, quoted);
  for (const std::vector<std::string>& row : rows) append_row(text, row);
  return text;
}

void write_data_file(const std::string& path, const std::vector<std::string>& names,
                     const std::vector<std::vector<std::string>>& rows) {
  report::OutputFile file = report::OutputFile::create(path);
  file.write(data_file_text(names, rows));
  file.close();
}

}  // namespace files
