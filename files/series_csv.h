// A CSV file of raw series: a header row of names, then one record per period.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/input_file.h"

namespace files {

// `text` in double quotes with each quote in it doubled: a CSV field that
// reads back as `text` whatever commas, quotes or line ends it holds (and a
// name the data file's reader takes back whatever blanks or slashes it holds).
std::string quoted_field(std::string_view text);

// `text` as a CSV field: as it is, or quoted_field when it holds a comma, a
// quote or a line end, as the files this program writes for spreadsheets
// hold their texts.
std::string csv_field(std::string_view text);

// One record of the file and the line it starts on.
struct SeriesRecord {
  int line = 0;
  std::vector<std::string> fields;
};

// The file as read: every field's text, unquoted, nothing interpreted.
struct SeriesTable {
  std::string file;
  std::vector<std::string> names;
  std::vector<SeriesRecord> records;

  // The index of the first column named `name`, or -1.
  int column(std::string_view name) const;
};

// Reads an RFC 4180 file: fields separated by commas; a field in double
// quotes may hold commas, line ends and doubled quotes. Every record must
// have as many fields as the header. Empty lines at the end of the file are
// not records. Throws InputError naming the file, the line and the field for
// a broken quote or a record of the wrong length.
SeriesTable read_series_csv(InputFile& file);

}  // namespace files
