// The results table of the pairs read back into columns.
#include "embed/pairs_result_columns.h"

#include <charconv>
#include <limits>
#include <stdexcept>

#include "pairs/pairs_tables.h"

namespace embed {
namespace {

constexpr int kFields = 12;

[[noreturn]] void refuse(std::size_t line, const std::string& what) {
  throw std::invalid_argument("pairs_results.csv: line " + std::to_string(line) + ": " + what);
}

// The fields of a table's rows, one at a time: unquoted, or in double
// quotes with commas, line ends and doubled quotes in them.
class Fields {
 public:
  explicit Fields(std::string_view text) : text_(text) {}

  bool at_end() const { return pos_ >= text_.size(); }
  std::size_t line() const { return line_; }

  // The next field of the row, and whether it ends the row.
  std::string_view next(bool& ends_row) {
    field_.clear();
    std::string_view field;
    if (pos_ < text_.size() && text_[pos_] == '"') {
      quoted();
      field = field_;
    } else {
      const std::size_t end = text_.find_first_of(",\n", pos_);
      field = text_.substr(pos_, (end == std::string_view::npos ? text_.size() : end) - pos_);
      pos_ += field.size();
    }
    ends_row = pos_ >= text_.size() || text_[pos_] == '\n';
    if (pos_ < text_.size()) ++pos_;
    if (ends_row) ++line_;
    return field;
  }

 private:
  void quoted() {
    ++pos_;
    for (;;) {
      const std::size_t quote = text_.find('"', pos_);
      if (quote == std::string_view::npos) refuse(line_, "a quote is not closed");
      field_.append(text_.substr(pos_, quote - pos_));
      for (std::size_t i = pos_; i < quote; ++i) line_ += text_[i] == '\n' ? 1 : 0;
      pos_ = quote + 1;
      if (pos_ >= text_.size() || text_[pos_] != '"') return;
      field_.push_back('"');
      ++pos_;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 2;  // the rows' lines, after the header's
  std::string field_;     // a quoted field's text
};

std::int64_t whole_number(std::string_view field, std::size_t line) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (field.empty() || ec != std::errc() || end != field.data() + field.size()) {
    refuse(line, "not a whole number: " + std::string(field));
  }
  return value;
}

// std::from_chars rounds correctly, as the program's shortest texts need
// to read back as their numbers, and reads no locale.
double number(std::string_view field, std::size_t line) {
  if (field.empty()) return std::numeric_limits<double>::quiet_NaN();
  double value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc() || end != field.data() + field.size()) {
    refuse(line, "not a number: " + std::string(field));
  }
  return value;
}

void add_row(Fields& fields, PairsResultColumns& c) {
  const std::size_t line = fields.line();
  bool ends_row = false;
  auto next = [&] {
    if (ends_row) refuse(line, "fewer than " + std::to_string(kFields) + " fields");
    return fields.next(ends_row);
  };
  c.dependent.emplace_back(next());
  c.cause.emplace_back(next());
  c.window.push_back(whole_number(next(), line));
  c.first.push_back(whole_number(next(), line));
  c.last.push_back(whole_number(next(), line));
  c.statistic.emplace_back(next());
  for (std::vector<double>* column :
       {&c.value, &c.p_bootstrap, &c.p_theory, &c.p_bootstrap_adjusted, &c.p_theory_adjusted}) {
    column->push_back(number(next(), line));
  }
  c.note.emplace_back(next());
  if (!ends_row) refuse(line, "more than " + std::to_string(kFields) + " fields");
}

}  // namespace

PairsResultColumns pairs_result_columns(std::string_view text) {
  const std::string_view header = pairs::kPairsResultsHeader;
  if (!text.starts_with(header)) refuse(1, "not the header of the pairs' results table");
  Fields fields(text.substr(header.size()));
  PairsResultColumns columns;
  while (!fields.at_end()) add_row(fields, columns);
  return columns;
}

}  // namespace embed
