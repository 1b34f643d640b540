// The periods file: the date label of every period of the data, by period number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace files {

inline constexpr const char* kPeriodsFileName = "quorvantelis_periods.csv";

// Period t's label is labels[t - 1]. The file has the header "period,label",
// then "t,label" per period, LF line ends; a label holding a comma, a quote or
// a line end is quoted (RFC 4180, quotes doubled), so that any spreadsheet
// reads it back. Throws report::OutputError naming the file when it cannot be
// written.
void write_periods(const std::string& path, const std::vector<std::string>& labels);
// What write_periods writes for `labels`, for a writer that puts the file in
// place whole.
std::string periods_file_text(const std::vector<std::string>& labels);

// Reads the file back; throws InputError naming the file and the line when it
// is malformed (another header, a period out of sequence, a broken quote).
std::vector<std::string> read_periods(const std::string& path);
// What read_periods reads from a file `path` that holds `text`.
std::vector<std::string> read_periods_text(const std::string& path, std::string_view text);

}  // namespace files
