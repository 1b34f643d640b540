// Writing the window file in its fixed fields, and reading it back.
#include "files/window_file.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

namespace files {
namespace {

using report::Layout;
using report::Value;

// In file order: three labels for the window's number, start and end, then one per summary column.
// Each is 14 characters wide to fill its A14 field. The reader compares them with blanks trimmed,
// so a changed wording makes files written before unreadable.
constexpr const char* kLabels[] = {
    "  window num  ", "  start obs.  ", "   end obs.   ", "   minimum    ", "quantile 5    ",
    "quantile 10   ", "quantile 15   ", "quantile 20   ", "quantile 25   ", "quantile 30   ",
    "quantile 35   ", "quantile 40   ", "quantile 45   ", "    median    ", "quantile 55   ",
    "quantile 60   ", "quantile 65   ", "quantile 70   ", "quantile 75   ", "quantile 80   ",
    "quantile 85   ", "quantile 90   ", "quantile 95   ", "   maximum    ", "    mean      ",
    "usual F boot  ", "usual F theory", "  MSE-F 5     ", "  MSE-F 10    ", "  MSE-F 20    ",
    "  MSE-F 40    ", "  MSE-F 100   "};
// 3 + 29 = 32. The 32 in the header's layout below is written out by hand and is not covered by
// this check.
static_assert(std::size(kLabels) == 3 + kWindowSummaryColumns);

// Trimmed, this is the ten-character "tau equals" that read_header looks for and cuts off, so the
// two must change together.
constexpr std::string_view kSplitLabel = "    tau equals";

// The result points into the text passed in and is valid only as long as that text is.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A field of the file and the line it stands on. Every field ends in a
// comma (" , " after a label or a p-value, a bare comma after the three
// integers); a row's or the header's further lines just go on with fields.
struct Field {
  std::string text;
  int line;
};

// Returns the fields of the whole file in one flat list. Line ends do not mark rows here;
// read_window_file regroups the fields by count, which lets a row run over several lines.
std::vector<Field> fields_of(InputFile& file) {
  std::vector<Field> fields;
  std::string line;
  while (file.next_line(line)) {
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos;
         start = comma + 1) {
      // Copied into a string because the next read overwrites `line`, which the trimmed view
      // points into.
      fields.push_back({std::string(trimmed(std::string_view(line).substr(start, comma - start))),
                        file.line_number()});
    }
    // Since every field ends in a comma, only blanks may follow the last one; a blank line passes
    // and adds no field.
    if (line.find_first_not_of(' ', start) != std::string::npos) {
      file.fail("text after the last field's comma: " + quoted_input(line.substr(start)));
    }
  }
  return fields;
}

[[noreturn]] void fail_at(const InputFile& file, const Field& field, std::string_view what) {
  throw InputError(file.name(), field.line, std::string(what) + ": " + quoted_input(field.text));
}

// `text` is the part to parse and `field` the whole field for the error message; they differ for a
// split point's label, where only the number is parsed.
int to_int(const InputFile& file, const Field& field, std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end is checked too: "12x" parses
  // as 12 but is refused. A number too large for an int fails through ec.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
    fail_at(file, field, "not an integer");
  }
  return value;
}

// Parsing straight into Real rounds the decimal once, to the run's precision; going through double
// first could round a single-precision value twice. Widening the result to double is exact.
template <numeric::RealType Real>
double to_pvalue(const InputFile& file, const Field& field) {
  if (field.text == "NaN") return std::numeric_limits<double>::quiet_NaN();
  Real value = 0;
  const std::string& t = field.text;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size() || t.empty())
    fail_at(file, field, "not a p-value");
  return static_cast<double>(value);
}

double to_pvalue(const InputFile& file, const Field& field, numeric::Precision precision) {
  return precision == numeric::Precision::kDouble ? to_pvalue<double>(file, field)
                                                  : to_pvalue<float>(file, field);
}

// The header: the 32 labels, then a "tau equals" label per split point with
// the split point in its last four characters. Returns the fields it took.
std::size_t read_header(const InputFile& file, const std::vector<Field>& fields,
                        WindowTable& table) {
  if (fields.size() < std::size(kLabels)) file.fail_at_end("the header");
  for (std::size_t i = 0; i < std::size(kLabels); ++i) {
    if (fields[i].text != trimmed(kLabels[i])) {
      fail_at(file, fields[i], "not a window file's header");
    }
  }
  std::size_t next = std::size(kLabels);
  // 0 and -1 make an empty range, which counts as zero split points in read_window_file when the
  // header has no "tau equals" labels.
  table.taumin = 0;
  table.taumax = -1;
  for (; next < fields.size() && fields[next].text.starts_with("tau equals"); ++next) {
    const int tau =
        to_int(file, fields[next], trimmed(std::string_view(fields[next].text).substr(10)));
    // The range is still empty only at the first label, which sets taumin; each label moves
    // taumax. Labels 5, 6 and 7 give taumin 5, then taumax 5, 6 and 7.
    if (table.taumax < table.taumin) table.taumin = tau;
    table.taumax = tau;
  }
  return next;
}

}  // namespace

void write_window_header(report::RecordWriter& out, int taumin, int taumax) {
  static const Layout kHeader(R"(32(A14, " , "), 132(A14, I4, " , "))");
  std::vector<Value> values(std::begin(kLabels), std::end(kLabels));
  for (int tau = taumin; tau <= taumax; ++tau) {
    // A split point takes two values, its label for A14 and its number for I4, in that order.
    values.emplace_back(kSplitLabel);
    values.emplace_back(tau);
  }
  out.write(kHeader, values);
}

// The row should carry 29 p-values plus one per split point of the header, since the reader finds
// where rows begin by that count alone. The layout's 129 is room for those 29 and 100 split
// points.
void write_window_row(report::RecordWriter& out, const WindowRow& row) {
  static const Layout kRow(R"(I5, ",", I5, ",", I5, ",", 129(F20.8, " , "))");
  std::vector<Value> values = {row.window, row.start, row.end};
  values.insert(values.end(), row.pvalues.begin(), row.pvalues.end());
  out.write(kRow, values);
}

WindowTable read_window_file(InputFile& file, numeric::Precision precision) {
  const std::vector<Field> fields = fields_of(file);
  WindowTable table;
  std::size_t next = read_header(file, fields, table);
  // For split points 5 to 7 this is 3 + 29 + 3 = 35 fields; with none it is 32.
  const std::size_t per_row =
      3 + kWindowSummaryColumns + static_cast<std::size_t>(table.taumax - table.taumin + 1);
  for (; next < fields.size(); next += per_row) {
    // Checked before any field of the row is used, so the indexes below stay inside the list.
    if (next + per_row > fields.size()) {
      file.fail_at_end("the rest of the row that begins on line " +
                       std::to_string(fields[next].line));
    }
    WindowRow row;
    row.window = to_int(file, fields[next], fields[next].text);
    row.start = to_int(file, fields[next + 1], fields[next + 1].text);
    row.end = to_int(file, fields[next + 2], fields[next + 2].text);
    for (std::size_t k = next + 3; k < next + per_row; ++k) {
      row.pvalues.push_back(to_pvalue(file, fields[k], precision));
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace files
