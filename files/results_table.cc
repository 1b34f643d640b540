// Writing the results table's rows in shortest decimals, and reading the table back.
#include "files/results_table.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "files/precision_name.h"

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
  RowReader(const InputFile& file, std::vector<std::string_view> fields,
            numeric::Precision precision)
      : file_(file), fields_(std::move(fields)), precision_(precision) {}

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

  double number(int column) const {
    return precision_ == numeric::Precision::kDouble ? number_of<double>(column)
                                                     : number_of<float>(column);
  }

  std::optional<double> optional_number(int column) const {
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
  template <numeric::RealType Real>
  double number_of(int column) const {
    const std::string_view text = fields_[column];
    Real value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
      fail(column, std::string("out of the ") + precision_name(precision_) + "-precision range");
    }
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
      fail(column, "not a number");
    }
    return static_cast<double>(value);
  }

  const InputFile& file_;
  std::vector<std::string_view> fields_;
  numeric::Precision precision_;
};

ResultRow read_row(const InputFile& file, std::string_view line, int columns,
                   numeric::Precision precision) {
  std::vector<std::string_view> fields = split_at_commas(line);
  if (fields.size() != static_cast<std::size_t>(columns)) {
    file.fail(counted(static_cast<int>(fields.size()), "field") + ", not " +
              std::to_string(columns));
  }
  const RowReader reader(file, std::move(fields), precision);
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

template <numeric::RealType Real>
std::string shortest_text_of(Real value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  // The shortest text of a double has at most 24 characters; made on the
  // stack, for the tables of many pairs hold hundreds of thousands.
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec != std::errc()) throw std::logic_error("number conversion failed");
  return std::string(text, end);
}

}  // namespace

std::string shortest_text(float value) { return shortest_text_of(value); }
std::string shortest_text(double value) { return shortest_text_of(value); }

std::string shortest_text(double value, numeric::Precision precision) {
  return precision == numeric::Precision::kDouble ? shortest_text(value)
                                                  : shortest_text(static_cast<float>(value));
}

std::string result_row_text(const ResultRow& row, numeric::Precision precision) {
  auto number = [&](double value) { return shortest_text(value, precision); };
  std::string text = std::to_string(row.window) + ',' + std::to_string(row.first) + ',' +
                     std::to_string(row.last) + ',' + row.statistic + ',' + number(row.value) +
                     ',' + number(row.p_bootstrap) + ',';
  if (row.p_theory) text += number(*row.p_theory);
  text += ',' + row.note + '\n';
  return text;
}

std::vector<ResultRow> read_results(InputFile& file, numeric::Precision precision) {
  std::string line;
  if (!file.next_line(line)) file.fail_at_end("the header");
  const int columns = header_columns(file, line);
  std::vector<ResultRow> rows;
  while (file.next_line(line)) rows.push_back(read_row(file, line, columns, precision));
  return rows;
}

}  // namespace files
