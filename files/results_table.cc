// Writing the results table's rows in shortest decimals, and reading the table back.
#include "files/results_table.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "report/chars_text.h"

namespace files {
namespace {

constexpr int kColumns = 8;
constexpr std::array<const char*, kColumns> kColumnNames = {
    "window", "first", "last", "statistic", "value", "p_bootstrap", "p_theory", "note"};
// Tables written before the note column end at p_theory.
constexpr int kColumnsWithoutNote = 7;

std::vector<std::string_view> split_at_commas(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string_view::npos;
       start = comma + 1) {
    fields.push_back(line.substr(start, comma - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

// Reads the fields of one row, each failure naming its column.
class RowReader {
 public:
  RowReader(const InputFile& file, std::vector<std::string_view> fields)
      : file_(file), fields_(std::move(fields)) {}

  int period_number(int column, int least) const {
    const std::string_view text = fields_[column];
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
      fail(column, "not a whole number");
    }
    if (value < least) fail(column, "less than " + std::to_string(least));
    return value;
  }

  float number(int column) const {
    const std::string_view text = fields_[column];
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) fail(column, "out of the single-precision range");
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
      fail(column, "not a number");
    }
    return value;
  }

  std::optional<float> optional_number(int column) const {
    if (fields_[column].empty()) return std::nullopt;
    return number(column);
  }

  std::string name(int column) const {
    const std::string_view text = fields_[column];
    if (text.empty()) fail(column, "an empty statistic's name");
    if (text.find('"') != std::string_view::npos) fail(column, "a quote in a statistic's name");
    return std::string(text);
  }

  // A note may be empty; a quote would make CSV readers take the fields
  // that follow as quoted text.
  std::string note(int column) const {
    const std::string_view text = fields_[column];
    if (text.find('"') != std::string_view::npos) fail(column, "a quote in a note");
    return std::string(text);
  }

  [[noreturn]] void fail(int column, const std::string& what) const {
    file_.fail("column " + std::to_string(column + 1) + " (" + kColumnNames[column] + "): " + what +
               ": " + quoted_input(fields_[column]));
  }

 private:
  const InputFile& file_;
  std::vector<std::string_view> fields_;
};

ResultRow read_row(const InputFile& file, std::string_view line, int columns) {
  std::vector<std::string_view> fields = split_at_commas(line);
  if (fields.size() != static_cast<std::size_t>(columns)) {
    file.fail(counted(static_cast<int>(fields.size()), "field") + ", not " +
              std::to_string(columns));
  }
  const RowReader reader(file, std::move(fields));
  ResultRow row;
  row.window = reader.period_number(0, 0);
  row.first = reader.period_number(1, 1);
  row.last = reader.period_number(2, row.first);
  row.statistic = reader.name(3);
  row.value = reader.number(4);
  row.p_bootstrap = reader.number(5);
  row.p_theory = reader.optional_number(6);
  if (columns == kColumns) row.note = reader.note(7);
  return row;
}

// The number of columns the header announces: the current header's, or that
// of a table written before the note column.
int header_columns(const InputFile& file, std::string_view line) {
  const std::string_view header(kResultsHeader, std::string_view(kResultsHeader).size() - 1);
  if (line == header) return kColumns;
  if (line == header.substr(0, header.rfind(','))) return kColumnsWithoutNote;
  file.fail("not a results table's header '" + std::string(header) + "': " + quoted_input(line));
}

}  // namespace

std::string shortest_text(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  return report::chars_text(value);
}

std::string result_row_text(const ResultRow& row) {
  std::string text = std::to_string(row.window) + ',' + std::to_string(row.first) + ',' +
                     std::to_string(row.last) + ',' + row.statistic + ',' +
                     shortest_text(row.value) + ',' + shortest_text(row.p_bootstrap) + ',';
  if (row.p_theory) text += shortest_text(*row.p_theory);
  text += ',' + row.note + '\n';
  return text;
}

std::vector<ResultRow> read_results(InputFile& file) {
  std::string line;
  if (!file.next_line(line)) file.fail_at_end("the header");
  const int columns = header_columns(file, line);
  std::vector<ResultRow> rows;
  while (file.next_line(line)) rows.push_back(read_row(file, line, columns));
  return rows;
}

}  // namespace files
