// Choosing the columns of the data file and naming them.
#include "prepare/design.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <span>
#include <utility>

#include "files/input_file.h"
#include "files/sample_data.h"
#include "prepare/cell_text.h"
#include "prepare/column_index.h"
#include "prepare/prepare_error.h"
#include "prepare/shown_text.h"

namespace prepare {
namespace {

// Enough names to recognise the file by; a wide file's list is cut.
constexpr std::size_t kColumnsListed = 20;

std::string column_list(const files::SeriesTable& table) {
  std::string list;
  for (std::size_t j = 0; j < table.names.size() && j < kColumnsListed; ++j) {
    list += (j > 0 ? ", " : "") + shown_text(trimmed(table.names[j]));
  }
  if (table.names.size() > kColumnsListed) {
    list += " and " + std::to_string(table.names.size() - kColumnsListed) + " more";
  }
  return list;
}

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest start of `text` of at most `length` bytes that ends between
// two characters.
std::string_view cut(std::string_view text, std::size_t length) {
  if (text.size() <= length) return text;
  while (length > 0 && is_continuation_byte(text[length])) --length;
  return text.substr(0, length);
}

std::string lag_suffix(int lag) {
  if (lag == 0) return "";
  std::string suffix(1, '_');
  suffix += std::to_string(lag);
  return suffix;
}

// `stem` cut to leave room for `tail`, then `tail`. A tail is a lag's
// suffix and a number, which never fill 8 characters in a design the
// program takes.
std::string fitted(std::string_view stem, std::string_view tail) {
  const std::string_view kept =
      cut(stem, files::kNameLength - std::min(tail.size(), files::kNameLength));
  std::string name;
  name.reserve(kept.size() + tail.size());
  name.append(kept).append(tail);
  return name;
}

// A name as the program reads it: padded with blanks, so that blanks at its
// end do not tell two names apart.
std::string_view read_as(std::string_view name) {
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

bool is_vowel(char c) { return std::string_view("aeiouAEIOU").find(c) != std::string_view::npos; }

// `series` without the vowels after its first character: most names keep
// their consonants apart where their starts are alike (dlrealgdp, dlrealcons).
std::string without_vowels(std::string_view series) {
  std::string kept(series.substr(0, 1));
  for (char c : series.substr(std::min<std::size_t>(1, series.size()))) {
    if (!is_vowel(c)) kept.push_back(c);
  }
  return kept;
}

// Names for the columns whose plain name another column's reads alike: the
// series without its vowels, then numbered before the lag's suffix, each
// the first that reads as no name taken. Every plain name counts as taken,
// so that none of the columns that shared one keeps it.
class FreeNames {
 public:
  explicit FreeNames(std::set<std::string, std::less<>> taken) : taken_(std::move(taken)) {}

  std::string take(const DesignColumn& column) {
    const std::string stem = without_vowels(column.series);
    const std::string suffix = lag_suffix(column.lag);
    std::string name = fitted(stem, suffix);
    // Numbering goes on where the last column of this stem and lag left it,
    // so that many columns alike take linear time.
    int& number = next_number_[{stem, suffix}];
    while (taken_.contains(read_as(name))) name = fitted(stem, std::to_string(++number) + suffix);
    taken_.emplace(read_as(name));
    return name;
  }

 private:
  std::set<std::string, std::less<>> taken_;
  std::map<std::pair<std::string, std::string>, int> next_number_;
};

// Each column's name: its plain name where no other column's plain name
// reads alike, so that every design that could be named before keeps its
// names; otherwise a free name (the constant always stays "const").
void name_columns(std::vector<DesignColumn>& columns) {
  for (DesignColumn& column : columns) column.name = plain_name(column);
  // Most designs share no name: one sorted list of the names tells.
  std::vector<std::string_view> read(columns.size());
  for (std::size_t j = 0; j < columns.size(); ++j) read[j] = read_as(columns[j].name);
  std::sort(read.begin(), read.end());
  if (std::adjacent_find(read.begin(), read.end()) == read.end()) return;
  std::vector<bool> shared(columns.size());
  for (std::size_t j = 0; j < columns.size(); ++j) {
    const auto [first, last] = std::equal_range(read.begin(), read.end(), read_as(columns[j].name));
    shared[j] = last - first > 1;
  }
  // Copied before any name changes, since `read` looks into the names.
  FreeNames free_names(std::set<std::string, std::less<>>(read.begin(), read.end()));
  for (std::size_t j = 0; j < columns.size(); ++j) {
    if (columns[j].source >= 0 && shared[j]) columns[j].name = free_names.take(columns[j]);
  }
}

void append_number(std::string& text, int number) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  text.append(digits, end);
}

// What a column of series `quoted` is, for messages: "lag 2 of 'egg'".
std::string origin_text(int lag, std::string_view quoted) {
  std::string text;
  text.reserve(quoted.size() + 12);
  if (lag == 0) {
    text.append("column ");
  } else {
    text.append("lag ");
    append_number(text, lag);
    text.append(" of ");
  }
  text.append(quoted);
  return text;
}

// The series' roles, in data-file order, each with the lags it enters by.
struct Role {
  const char* option;
  std::span<const std::string> names;
  int first_lag;
  int last_lag;
  int augmented = 0;  // how many of the last lags --augment added
  bool noted = true;  // false for further lags of series another role names
};

class DesignBuilder {
 public:
  // Finds the series through `index` when there is one, else in `table`.
  DesignBuilder(const files::SeriesTable& table, const ColumnIndex* index, std::size_t columns)
      : table_(table), index_(index) {
    columns_.reserve(columns);
  }

  void add_series(const Role& role) {
    for (const std::string& name : role.names) {
      const int source = index_ != nullptr ? index_->find(name, role.option)
                                           : find_column(table_, name, role.option);
      check_name_characters(source);
      if (role.noted) note_role(source, role.option);
      const std::string_view series = trimmed(table_.names[source]);
      const std::string quoted = quoted_text(series);
      for (int lag = role.first_lag; lag <= role.last_lag; ++lag) {
        DesignColumn& column = columns_.emplace_back();
        column.source = source;
        column.lag = lag;
        column.origin = origin_text(lag, quoted);
        column.series = series;
        column.augmentation = lag > role.last_lag - role.augmented;
      }
    }
  }

  void add_constant() { columns_.push_back(DesignColumn{"", -1, 0, "the constant", ""}); }

  std::vector<DesignColumn> take() { return std::move(columns_); }

 private:
  // A design has a few series: a list is quicker to search than a map is to fill.
  void note_role(int source, const char* option) {
    const auto given = std::find_if(roles_.begin(), roles_.end(),
                                    [&](const auto& role) { return role.first == source; });
    if (given != roles_.end()) {
      throw PrepareError("column " + quoted_text(trimmed(table_.names[source])) +
                         " is given to both " + given->second + " and " + option);
    }
    roles_.emplace_back(source, option);
  }

  // The data file's names row is one line of names, which a line end would
  // break; the other control characters would reach the report.
  void check_name_characters(int source) const {
    const std::string_view name = trimmed(table_.names[source]);
    if (!holds_control_character(name)) return;
    throw files::InputError(table_.file, 1,
                            "field " + std::to_string(source + 1) + ": the column name " +
                                quoted_text(name) +
                                " holds a control character, which no name in the data file "
                                "may hold: rename the column");
  }

  const files::SeriesTable& table_;
  const ColumnIndex* index_;
  std::vector<std::pair<int, const char*>> roles_;
  std::vector<DesignColumn> columns_;
};

}  // namespace

std::string data_file_name(std::string_view series, int lag) {
  return fitted(series, lag_suffix(lag));
}

std::string plain_name(const DesignColumn& column) {
  return column.source < 0 ? "const" : data_file_name(column.series, column.lag);
}

int find_column(const files::SeriesTable& table, std::string_view name, const std::string& option) {
  int found = -1;
  for (std::size_t j = 0; j < table.names.size(); ++j) {
    // Most names have no blanks to trim, and this runs for every pair of a
    // panel of many columns.
    const std::string& raw = table.names[j];
    const bool padded = !raw.empty() && (raw.front() == ' ' || raw.front() == '\t' ||
                                         raw.back() == ' ' || raw.back() == '\t');
    if ((padded ? trimmed(raw) : std::string_view(raw)) != name) continue;
    if (found >= 0) {
      throw PrepareError(option + ": columns " + std::to_string(found + 1) + " and " +
                         std::to_string(j + 1) + " of " + table.file + " are both named " +
                         quoted_text(name));
    }
    found = static_cast<int>(j);
  }
  if (found >= 0) return found;
  throw PrepareError(option + ": no column " + quoted_text(name) + " in " + table.file +
                     ", which has " + column_list(table));
}

namespace {

// The design of `options` on `table`, its series found through `index` when
// there is one.
Design design_of(const files::SeriesTable& table, const ColumnIndex* index,
                 const PrepareOptions& options) {
  const int q = options.cause_lag_count();
  const int d = options.augment;
  const std::span<const std::string> dependent(&options.dependent, 1);
  const std::size_t causes = options.causes.size();
  const std::size_t count = 1 + static_cast<std::size_t>(std::max(options.lags + d, 0)) +
                            (options.constant ? 1 : 0) + options.exog.size() +
                            causes * static_cast<std::size_t>(std::max(q + d, 0));
  DesignBuilder builder(table, index, count);
  builder.add_series(Role{"--dependent", dependent, 0, options.lags + d, d});
  if (options.constant) builder.add_constant();
  builder.add_series(Role{"--exog", options.exog, 0, 0});
  if (d > 0) builder.add_series(Role{"--cause", options.causes, q + 1, q + d, d, false});
  builder.add_series(Role{"--cause", options.causes, 1, q});
  Design design;
  design.columns = builder.take();
  name_columns(design.columns);
  design.numlag = options.lags + d;
  design.numcause = q * static_cast<int>(causes);
  design.numvarreadin = (options.constant ? 1 : 0) + static_cast<int>(options.exog.size()) +
                        d * static_cast<int>(causes) + design.numcause;
  return design;
}

}  // namespace

Design build_design(const files::SeriesTable& table, const PrepareOptions& options) {
  return design_of(table, nullptr, options);
}

Design build_design(const ColumnIndex& index, const PrepareOptions& options) {
  return design_of(index.table(), &index, options);
}

}  // namespace prepare
