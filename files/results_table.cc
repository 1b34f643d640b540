// Writing the results table's rows in shortest decimals, and reading the table back.
#include "files/results_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "files/memory_input.h"
#include "files/precision_name.h"
#include "files/series_csv.h"

namespace files {
namespace {

// Writes result rows as CSV lines and reads them back at a given precision, which chooses whether
// numbers are formatted and parsed as float or double. read_results takes the header first,
// because its column count decides how read_row splits every later line. RowReader then checks the
// plain fields column by column, while the two labels, which may hold quoted commas, go through
// split_labels. read_result_rows puts a header before bare rows and sends them down the same path.
constexpr int kColumns = 8;
constexpr int kLabelledColumns = 10;
constexpr std::array<const char*, kLabelledColumns> kColumnNames = {
    "window",      "first",    "last", "statistic",   "value",
    "p_bootstrap", "p_theory", "note", "first_label", "last_label"};
// Tables written before the note column end at p_theory.
constexpr int kColumnsWithoutNote = 7;

// The fields of `line` up to its `most`-th comma; the rest of the line,
// commas and all, is the last field.
std::vector<std::string_view> split_at_commas(std::string_view line, int most) {
  // The fields are views into the line and stay valid only while it is unchanged.
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (std::size_t comma; static_cast<int>(fields.size()) < most &&
                          (comma = line.find(',', start)) != std::string_view::npos;
       start = comma + 1) {
    fields.push_back(line.substr(start, comma - start));
  }
  // Pushed even when empty, so there is one field more than commas split at: "a,b,c,d" with most 2
  // gives a, b and "c,d".
  fields.push_back(line.substr(start));
  return fields;
}

// The label fields after the note: plain, or quoted with quotes doubled.
// False for a broken quote.
bool split_labels(std::string_view text, std::vector<std::string>& labels) {
  std::size_t at = 0;
  while (true) {
    std::string label;
    if (at < text.size() && text[at] == '"') {
      for (++at;; ++at) {
        if (at == text.size()) return false;
        if (text[at] != '"') {
          label.push_back(text[at]);
        } else if (at + 1 < text.size() && text[at + 1] == '"') {
          // Steps onto the second quote of a doubled pair; the loop's own increment then passes
          // it.
          label.push_back(text[++at]);
        } else {
          break;
        }
      }
      ++at;
      if (at < text.size() && text[at] != ',') return false;
    } else {
      const std::size_t end = std::min(text.find(',', at), text.size());
      label.assign(text.substr(at, end - at));
      // A plain label can't hold a quote, so a"b is broken, not text.
      if (label.find('"') != std::string::npos) return false;
      at = end;
    }
    labels.push_back(std::move(label));
    if (at == text.size()) return true;
    // Past the comma another label must follow, even an empty one: "a," reaches the end here and
    // the next round adds an empty second label.
    ++at;
  }
}

// A label as a CSV field of one line: a line end in it becomes a blank.
std::string label_field(std::string label) {
  // Tables are read back line by line, so a line end kept inside quotes would cut the row in two.
  std::replace_if(
      label.begin(), label.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return csv_field(label);
}

// Reads the fields of one row, each failure naming its column.
class RowReader {
 public:
  // Keeps a reference to the file and views of the row's text, so a reader must not outlive
  // either. Its methods index the fields unchecked: read_row compares the count first.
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
    // Parsing straight to the run's type rounds once and applies that type's range: 1e39 is out of
    // range in single precision but reads in double.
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
    // Tested before the general failure, which would also catch this code and report a number too
    // large as no number.
    if (ec == std::errc::result_out_of_range) {
      fail(column, std::string("out of the ") + precision_name(precision_) + "-precision range");
    }
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
      fail(column, "not a number");
    }
    // Widening a float is exact, so result_row_text can narrow it back to the same float.
    return static_cast<double>(value);
  }

  const InputFile& file_;
  std::vector<std::string_view> fields_;
  numeric::Precision precision_;
};

void read_labels(const InputFile& file, std::string_view text, ResultRow& row) {
  std::vector<std::string> labels;
  if (!split_labels(text, labels)) {
    file.fail("columns 9 and 10 (first_label, last_label): a broken quote: " + quoted_input(text));
  }
  if (labels.size() != 2) {
    // Counts the eight fields before the labels too: three labels are reported as 11 fields, not
    // 10.
    file.fail(counted(kColumns + static_cast<int>(labels.size()), "field") + ", not " +
              std::to_string(kLabelledColumns));
  }
  row.labels = ResultRow::Labels{std::move(labels[0]), std::move(labels[1])};
}

ResultRow read_row(const InputFile& file, std::string_view line, int columns,
                   numeric::Precision precision) {
  const bool labelled = columns == kLabelledColumns;
  // A labelled row is split at its first eight commas only, leaving both labels together in a
  // ninth piece, since a quoted label may hold commas. Other rows are split at every comma, so a
  // comma in a note makes the count wrong.
  std::vector<std::string_view> fields = split_at_commas(line, labelled ? kColumns : INT_MAX);
  const int expected = labelled ? kColumns + 1 : columns;
  if (fields.size() != static_cast<std::size_t>(expected)) {
    file.fail(counted(static_cast<int>(fields.size()), "field") + ", not " +
              std::to_string(columns));
  }
  std::string_view label_text;
  if (labelled) {
    label_text = fields.back();
    fields.pop_back();
  }
  const RowReader reader(file, std::move(fields), precision);
  ResultRow row;
  row.window = reader.period_number(0, 0);
  row.first = reader.period_number(1, 1);
  // The window's own first period is the least value allowed, so first 5 with last 4 fails; equal
  // periods pass.
  row.last = reader.period_number(2, row.first);
  row.statistic = reader.name(3);
  row.value = reader.number(4);
  row.p_bootstrap = reader.number(5);
  row.p_theory = reader.optional_number(6);
  if (columns != kColumnsWithoutNote) row.note = reader.note(7);
  if (labelled) read_labels(file, label_text, row);
  return row;
}

// The number of columns the header announces: the current header's, the
// labelled one's, or that of a table written before the note column.
int header_columns(const InputFile& file, std::string_view line) {
  // The constant's last character, its line end, is dropped for comparison with a line as read.
  const std::string_view header(kResultsHeader, std::string_view(kResultsHeader).size() - 1);
  const std::string_view labelled(kLabelledResultsHeader,
                                  std::string_view(kLabelledResultsHeader).size() - 1);
  if (line == header) return kColumns;
  if (line == labelled) return kLabelledColumns;
  // Cutting the current header at its last comma takes off its last column name, which gives the
  // older header.
  if (line == header.substr(0, header.rfind(','))) return kColumnsWithoutNote;
  file.fail("not a results table's header '" + std::string(header) + "': " + quoted_input(line));
}

template <numeric::RealType Real>
std::string shortest_text_of(Real value) {
  // Spelled out here so that the text does not depend on the library or a NaN's sign; from_chars
  // ignores case and reads all three back.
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
  // Narrowing first keeps single-precision text short: the float nearest 0.1, held as a double,
  // would print as 0.10000000149011612, but as a float prints as 0.1.
  return precision == numeric::Precision::kDouble ? shortest_text(value)
                                                  : shortest_text(static_cast<float>(value));
}

std::string result_row_text(const ResultRow& row, numeric::Precision precision) {
  auto number = [&](double value) { return shortest_text(value, precision); };
  std::string text = std::to_string(row.window) + ',' + std::to_string(row.first) + ',' +
                     std::to_string(row.last) + ',' + row.statistic + ',' + number(row.value) +
                     ',' + number(row.p_bootstrap) + ',';
  // Without a p_theory the field stays empty between its commas, so the note keeps its column and
  // optional_number reads none back.
  if (row.p_theory) text += number(*row.p_theory);
  text += ',' + row.note;
  // A row with labels has ten fields and reads back only under the labelled header.
  if (row.labels)
    text += ',' + label_field(row.labels->first) + ',' + label_field(row.labels->last);
  return text + '\n';
}

std::vector<ResultRow> read_results(InputFile& file, numeric::Precision precision) {
  std::string line;
  if (!file.next_line(line)) file.fail_at_end("the header");
  const int columns = header_columns(file, line);
  std::vector<ResultRow> rows;
  while (file.next_line(line)) rows.push_back(read_row(file, line, columns, precision));
  return rows;
}

std::vector<ResultRow> read_result_rows(std::string rows_text, numeric::Precision precision) {
  rows_text.insert(0, kResultsHeader);
  MemoryInput input(kResultsFileName, std::move(rows_text));
  return read_results(input.file(), precision);
}

}  // namespace files
