// Reading the programs' tables field by field, numbers as the programs' readers take them.
#include "csv_frame.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace quorvantelis_r {
namespace {

using Records = std::vector<std::vector<std::string>>;

const std::set<std::string, std::less<>> kIntegerColumns = {"window", "first", "last"};
// Header names are matched exactly, case included. A column in neither set is tried as doubles
// first, so a new column whose fields can all look like numbers must be listed here to stay text.
const std::set<std::string, std::less<>> kTextColumns = {
    "statistic", "note", "first_label", "last_label", "dependent", "cause", "model", "regressor"};

// The records of `text`, each a list of its fields, quotes removed.
Records csv_records(const std::string& text) {
  Records records;
  std::vector<std::string> record;
  std::string field;
  // While this is set, commas and line ends are ordinary characters, so one field can span several
  // lines.
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        // A doubled quote inside a quoted field stands for one quote, and the extra step of i
        // skips its second half: "a""b" in quotes reads as a"b.
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      record.push_back(std::move(field));
      // A moved-from string has an unspecified value, so it is cleared before the next field is
      // gathered in it.
      field.clear();
    } else if (c == '\n') {
      record.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(record));
      record.clear();
    } else if (c != '\r') {
      // Outside quotes a carriage return is dropped, which makes CRLF and LF line ends read alike;
      // inside quotes it is kept.
      field += c;
    }
  }
  // The last record may lack its line end. After a final line end both are empty, so no extra row
  // appears.
  if (!field.empty() || !record.empty()) {
    record.push_back(std::move(field));
    records.push_back(std::move(record));
  }
  return records;
}

// The whole text must be the number: "12" reads as 12, while "12a", " 12", "+12" and the empty
// text give none, as does a value out of range. from_chars ignores the locale, so the decimal mark
// is a point in any session.
template <class Number>
std::optional<Number> number_of(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A record shorter than the header reads as if its absent fields were empty.
std::string field_of(const Records& records, std::size_t row, std::size_t column) {
  const std::vector<std::string>& record = records[row];
  return column < record.size() ? record[column] : std::string();
}

// The column as integers, or none when a field is another text (the date
// labels that the paper table's first and last are when a run has them).
std::optional<Rcpp::IntegerVector> integer_column(const Records& records, std::size_t column) {
  // Row 0 is the header, so record r fills element r - 1. The size would wrap round on no records
  // at all, which csv_frame rules out before it comes here.
  Rcpp::IntegerVector values(static_cast<R_xlen_t>(records.size() - 1));
  for (std::size_t row = 1; row < records.size(); ++row) {
    // An empty field is no integer, so a single one turns the column into text instead of giving
    // an NA.
    const std::optional<int> value = number_of<int>(field_of(records, row, column));
    if (!value) return std::nullopt;
    values[static_cast<R_xlen_t>(row - 1)] = *value;
  }
  return values;
}

SEXP text_column(const Records& records, std::size_t column) {
  Rcpp::CharacterVector values(static_cast<R_xlen_t>(records.size() - 1));
  for (std::size_t row = 1; row < records.size(); ++row) {
    values[static_cast<R_xlen_t>(row - 1)] = field_of(records, row, column);
  }
  return values;
}

// The column as doubles, or none when a field is neither empty nor a number.
std::optional<Rcpp::NumericVector> number_column(const Records& records, std::size_t column) {
  Rcpp::NumericVector values(static_cast<R_xlen_t>(records.size() - 1));
  for (std::size_t row = 1; row < records.size(); ++row) {
    const std::string field = field_of(records, row, column);
    // The empty field is taken out first because number_of would refuse it and make the whole
    // column text.
    const std::optional<double> value =
        field.empty() ? std::optional<double>(NA_REAL) : number_of<double>(field);
    if (!value) return std::nullopt;
    values[static_cast<R_xlen_t>(row - 1)] = *value;
  }
  return values;
}

// The name picks the first reading to try, and text is the fallback that takes any field. The
// choice is made for the column as a whole, since an R vector has one type.
SEXP column_of(const Records& records, std::size_t column) {
  const std::string& name = records[0][column];
  if (kIntegerColumns.contains(name)) {
    if (const auto integers = integer_column(records, column)) return *integers;
    return text_column(records, column);
  }
  if (kTextColumns.contains(name)) return text_column(records, column);
  if (const auto numbers = number_column(records, column)) return *numbers;
  return text_column(records, column);
}

}  // namespace

Rcpp::DataFrame csv_frame(const std::string& text) {
  const Records records = csv_records(text);
  if (records.empty()) Rcpp::stop("the table has no header row");
  Rcpp::List columns(static_cast<R_xlen_t>(records[0].size()));
  Rcpp::CharacterVector names(columns.size());
  for (std::size_t column = 0; column < records[0].size(); ++column) {
    columns[static_cast<R_xlen_t>(column)] = column_of(records, column);
    names[static_cast<R_xlen_t>(column)] = records[0][column];
  }
  // These three attributes are what make a list a data.frame in R. The class is set before the
  // return, so Rcpp takes the list as it stands and does not call as.data.frame on it.
  columns.attr("names") = names;
  columns.attr("class") = "data.frame";
  // R's compact row names are NA followed by minus the row count: four records, one of them the
  // header, give NA and -3.
  columns.attr("row.names") =
      Rcpp::IntegerVector::create(NA_INTEGER, -static_cast<int>(records.size() - 1));
  return columns;
}

}  // namespace quorvantelis_r
