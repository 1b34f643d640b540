// Choosing the columns of the data file and naming them.
#include "prepare/design.h"

#include <map>

#include "files/input_file.h"
#include "files/sample_data.h"
#include "prepare/cell_text.h"
#include "prepare/prepare_error.h"

namespace prepare {
namespace {

// Enough names to recognise the file by; a wide file's list is cut.
constexpr std::size_t kColumnsListed = 20;

std::string column_list(const files::SeriesTable& table) {
  std::string list;
  for (std::size_t j = 0; j < table.names.size() && j < kColumnsListed; ++j) {
    list += (j > 0 ? ", " : "") + std::string(trimmed(table.names[j]));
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

// The series' roles, in data-file order, each with the lags it enters by.
struct Role {
  const char* option;
  std::vector<std::string> names;
  int first_lag;
  int last_lag;
};

class DesignBuilder {
 public:
  explicit DesignBuilder(const files::SeriesTable& table) : table_(table) {}

  void add_series(const Role& role) {
    for (const std::string& name : role.names) {
      const int source = find_column(table_, name, role.option);
      note_role(source, role.option);
      for (int lag = role.first_lag; lag <= role.last_lag; ++lag) {
        const std::string quoted = files::quoted_input(trimmed(table_.names[source]));
        add(DesignColumn{data_file_name(trimmed(table_.names[source]), lag), source, lag,
                         lag == 0 ? "column " + quoted
                                  : "lag " + std::to_string(lag) + " of " + quoted});
      }
    }
  }

  void add_constant() { add(DesignColumn{"const", -1, 0, "the constant"}); }

  std::vector<DesignColumn> take() { return std::move(columns_); }

 private:
  void note_role(int source, const char* option) {
    const auto [it, added] = roles_.emplace(source, option);
    if (!added) {
      throw PrepareError("column " + files::quoted_input(trimmed(table_.names[source])) +
                         " is given to both " + it->second + " and " + option);
    }
  }

  void add(DesignColumn column) {
    for (const DesignColumn& other : columns_) {
      if (other.name == column.name) {
        throw PrepareError(other.origin + " and " + column.origin + " would both be named " +
                           files::quoted_input(column.name) +
                           " in the data file, whose names keep at most 8 characters");
      }
    }
    columns_.push_back(std::move(column));
  }

  const files::SeriesTable& table_;
  std::map<int, std::string> roles_;
  std::vector<DesignColumn> columns_;
};

}  // namespace

std::string data_file_name(std::string_view series, int lag) {
  if (lag == 0) return std::string(cut(series, files::kNameLength));
  std::string suffix(1, '_');
  suffix += std::to_string(lag);
  return std::string(cut(series, files::kNameLength - suffix.size())) + suffix;
}

int find_column(const files::SeriesTable& table, std::string_view name, const std::string& option) {
  for (std::size_t j = 0; j < table.names.size(); ++j) {
    if (trimmed(table.names[j]) == name) return static_cast<int>(j);
  }
  throw PrepareError(option + ": no column " + files::quoted_input(name) + " in " + table.file +
                     ", which has " + column_list(table));
}

Design build_design(const files::SeriesTable& table, const PrepareOptions& options) {
  const int q = options.cause_lag_count();
  DesignBuilder builder(table);
  builder.add_series(Role{"--dependent", {options.dependent}, 0, options.lags});
  if (options.constant) builder.add_constant();
  builder.add_series(Role{"--exog", options.exog, 0, 0});
  builder.add_series(Role{"--cause", options.causes, 1, q});
  Design design;
  design.columns = builder.take();
  design.numlag = options.lags;
  design.numcause = q * static_cast<int>(options.causes.size());
  design.numvarreadin =
      (options.constant ? 1 : 0) + static_cast<int>(options.exog.size()) + design.numcause;
  return design;
}

}  // namespace prepare
