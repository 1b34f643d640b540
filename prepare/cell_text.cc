// Classifying the fields of a series.
#include "prepare/cell_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "prepare/shown_text.h"

namespace prepare {

// Sorts a field into missing, number, out of range or not a number. read_cell does all the
// parsing; cell_kind keeps its verdict, cell_number its value, and fail_not_a_number words the
// error.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

namespace {

CellKind read_cell(std::string_view text, double& value) {
  text = trimmed(text);
  if (text.empty() || text == "NA" || text == "NaN" || text == ".") return CellKind::kMissing;
  // std::from_chars takes no leading plus, so one is dropped and "+5" reads as 5. "+-5" keeps its
  // plus and is therefore refused.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(text.data(), last, value);
  // Out of range is reported only when the whole text is a number: "1e999" is, "1e999x" is not a
  // number.
  if (ec == std::errc::result_out_of_range && end == last) return CellKind::kOutOfRange;
  // std::from_chars also accepts "inf" and "nan", which the finiteness test refuses; the exact
  // spelling "NaN" was already taken as missing.
  if (ec != std::errc() || end != last || !std::isfinite(value)) return CellKind::kNotANumber;
  return CellKind::kNumber;
}

}  // namespace

CellKind cell_kind(std::string_view text) {
  double value = 0.0;
  return read_cell(text, value);
}

std::optional<double> cell_number(std::string_view text) {
  double value = 0.0;
  if (read_cell(text, value) != CellKind::kNumber) return std::nullopt;
  return value;
}

void fail_not_a_number(const files::SeriesTable& table, int record, int column, CellKind kind) {
  const files::SeriesRecord& at = table.records[static_cast<std::size_t>(record)];
  throw files::InputError(
      table.file, at.line,
      "column " + quoted_text(trimmed(table.names[column])) + ": " +
          quoted_text(at.fields[column]) + " is not a number" +
          (kind == CellKind::kOutOfRange ? " (outside the double-precision range)" : ""));
}

}  // namespace prepare
