// Checking the order of the periods' labels, and spotting a column of dates.
#include "prepare/period_labels.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <variant>

#include "files/input_file.h"
#include "prepare/cell_text.h"
#include "prepare/shown_text.h"

namespace prepare {
namespace {

// Where a label stands in time: a number, or an ISO date as year, month and
// day (0 for a month's label); std::monostate for any other label.
using Time = std::variant<std::monostate, double, std::array<int, 3>>;

bool is_digits(std::string_view text, std::size_t count) {
  return text.size() == count &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Ignores from_chars' error because iso_date passes only text that is_digits accepted, at most
// four digits, which fits an int.
int number_of(std::string_view digits) {
  int value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

// YYYY-MM-DD or YYYY-MM, with a month of 01 to 12 and a day of 01 to 31.
std::optional<std::array<int, 3>> iso_date(std::string_view text) {
  // The length is tested first, so that text[4] and the fixed positions below exist.
  if (!(text.size() == 7 || text.size() == 10) || text[4] != '-') return std::nullopt;
  if (!is_digits(text.substr(0, 4), 4) || !is_digits(text.substr(5, 2), 2)) return std::nullopt;
  const int month = number_of(text.substr(5, 2));
  // Stays 0 for a month's label: "1959-04" becomes {1959, 4, 0}, which sorts before every day of
  // that month.
  int day = 0;
  if (text.size() == 10) {
    if (text[7] != '-' || !is_digits(text.substr(8, 2), 2)) return std::nullopt;
    day = number_of(text.substr(8, 2));
    if (day < 1 || day > 31) return std::nullopt;
  }
  if (month < 1 || month > 12) return std::nullopt;
  return std::array<int, 3>{number_of(text.substr(0, 4)), month, day};
}

// A number is tried first, so a label that cell_number accepts is not looked at as a date.
Time time_of(std::string_view label) {
  if (const auto value = cell_number(label)) return *value;
  if (const auto date = iso_date(label)) return *date;
  return std::monostate();
}

std::string date_message(const files::SeriesTable& table, int date_column, std::string_view what) {
  return "column " + quoted_text(trimmed(table.names[date_column])) + ": " + std::string(what);
}

// Compares the labels as text, so "1" and "1.0" count as different here. If both read as the same
// number, check_forward stops them when they are neighbours.
void check_no_label_twice(const files::SeriesTable& table, int date_column,
                          const std::vector<std::string>& labels, int first, int last) {
  // The keys are views into `labels`, which outlives the map.
  std::map<std::string_view, int> line_of;
  for (int r = first; r <= last; ++r) {
    const int line = table.records[r].line;
    // emplace leaves an existing entry alone, so `at` still holds the line where the label first
    // stood.
    const auto [at, added] = line_of.emplace(labels[r], line);
    if (added) continue;
    throw files::InputError(
        table.file, line,
        date_message(table, date_column,
                     "period " + quoted_text(labels[r]) + " again (first on line " +
                         std::to_string(at->second) + ")"));
  }
}

// Only labels all of one kind are put in order: a mix, or a label such as
// 1959Q2, says nothing this can check.
void check_forward(const files::SeriesTable& table, int date_column,
                   const std::vector<std::string>& labels, int first, int last) {
  std::vector<Time> times;
  for (int r = first; r <= last; ++r) {
    times.push_back(time_of(labels[r]));
    // Index 0 is the monostate, a label that is neither number nor date. One such label, or a
    // number among dates, ends the check without an error.
    if (times.back().index() == 0 || times.back().index() != times.front().index()) return;
  }
  for (int r = first + 1; r <= last; ++r) {
    // `times` counts from 0 while r counts records: with first = 3, r = 4 compares times[0] with
    // times[1]. All entries are of one kind here, so numbers compare by value and dates by year,
    // then month, then day: {1959, 12, 0} comes before {1960, 1, 0}. Equal times fail as well.
    if (times[r - first - 1] < times[r - first]) continue;
    throw files::InputError(table.file, table.records[r].line,
                            date_message(table, date_column,
                                         "period " + quoted_text(labels[r]) +
                                             " does not come after " + quoted_text(labels[r - 1]) +
                                             " (line " + std::to_string(table.records[r - 1].line) +
                                             "): the periods must run forward in time"));
  }
}

// `source` is a column's position in the table. The constant's is negative, so it matches no
// column.
bool used(const Design& design, int source) {
  return std::any_of(design.columns.begin(), design.columns.end(),
                     [&](const DesignColumn& column) { return column.source == source; });
}

}  // namespace

// The whole name must match, whatever its case: "Year" does, "year_end" does not.
bool looks_like_dates(std::string_view name) {
  static constexpr std::array<std::string_view, 7> kNames = {"date",    "time", "year",  "month",
                                                             "quarter", "day",  "period"};
  std::string lower(name);
  // tolower is undefined for a negative char, which a byte beyond ASCII can be, hence the unsigned
  // char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::find(kNames.begin(), kNames.end(), lower) != kNames.end();
}

// Repeats are looked for first, so that a repeated label is reported with the line it first stood
// on rather than as out of order. That check also covers labels check_forward passes over, such as
// 1959Q2.
void check_labels(const files::SeriesTable& table, int date_column,
                  const std::vector<std::string>& labels, int first, int last) {
  check_no_label_twice(table, date_column, labels, first, last);
  check_forward(table, date_column, labels, first, last);
}

std::optional<std::string> date_column_warning(const files::SeriesTable& table,
                                               const Design& design) {
  for (std::size_t j = 0; j < table.names.size(); ++j) {
    const std::string_view name = trimmed(table.names[j]);
    // A column the regression uses is taken for a series, whatever its name, and brings no
    // warning. The first other match is returned, so at most one column is named.
    if (!looks_like_dates(name) || used(design, static_cast<int>(j))) continue;
    return "column " + quoted_text(name) +
           " looks like the periods' labels, which are row numbers without --date: give --date " +
           shown_text(name) + " to label the periods by it";
  }
  return std::nullopt;
}

}  // namespace prepare
