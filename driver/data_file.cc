// Reading the data file in free format, and writing its first observations.
#include "driver/data_file.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "numeric/dimensions.h"
#include "report/layout.h"

namespace driver {
namespace {

// What one step of a free-format read yields.
enum class Item {
  Value,      // a value written out; ListRead::text() holds it
  Null,       // an empty field: the item it stands for keeps its value
  EndOfRead,  // a slash: the items not yet filled keep their values
  EndOfText,  // no more text: the end of the file, or of the only line allowed
};

// One free-format read. It starts on a new line, and what its last line holds
// after the items taken is never looked at. Values are separated by commas,
// blanks or tabs, or both (a comma with blanks around it is one separator);
// the end of a line separates like a blank. A comma that follows a separating
// comma, or that comes first in the read, is an empty field. r*c stands for r
// copies of c and r* for r empty fields.
class ListRead {
 public:
  enum class Lines { OnlyTheFirst, AsNeeded };

  ListRead(InputFile& file, Lines lines) : file_(file), lines_(lines) {
    file_.next_line(line_);
  }

  Item next() {
    if (repeats_left_ > 0) {
      --repeats_left_;
      return repeated_;
    }
    while (true) {
      if (pos_ == line_.size()) {
        if (!continue_on_next_line()) return Item::EndOfText;
        continue;
      }
      char c = line_[pos_];
      if (c == ' ' || c == '\t') {
        ++pos_;
      } else if (c == ',') {
        ++pos_;
        if (comma_is_empty_field_) return Item::Null;
        comma_is_empty_field_ = true;
      } else if (c == '/') {
        ++pos_;
        return Item::EndOfRead;
      } else {
        comma_is_empty_field_ = false;
        return scan_item();
      }
    }
  }

  // The value of the last Item::Value, without its quotes.
  const std::string& text() const { return text_; }
  // The last value as written, up to the next blank or comma, for messages.
  const std::string& as_written() const { return as_written_; }

 private:
  static bool ends_unquoted(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

  bool continue_on_next_line() {
    if (lines_ == Lines::OnlyTheFirst || !file_.next_line(line_)) return false;
    pos_ = 0;
    return true;
  }

  // An item begins at pos_: a value, or a repeat count with its value.
  Item scan_item() {
    as_written_ = line_.substr(pos_, line_.find_first_of(" \t,", pos_) - pos_);
    int count = scan_repeat_count();
    Item item = Item::Null;
    if (pos_ < line_.size() && !ends_unquoted(line_[pos_])) {
      scan_value();
      item = Item::Value;
    }
    repeated_ = item;
    repeats_left_ = count - 1;
    return item;
  }

  // Takes "r*" (r an unsigned integer of at least 1) and returns r; returns 1,
  // taking nothing, when the item has no repeat count.
  int scan_repeat_count() {
    std::size_t star = line_.find_first_not_of("0123456789", pos_);
    if (star == pos_ || star == std::string::npos || line_[star] != '*') return 1;
    int count = 0;
    auto [end, ec] = std::from_chars(line_.data() + pos_, line_.data() + star, count);
    if (ec != std::errc() || count < 1) return 1;
    pos_ = star + 1;
    return count;
  }

  void scan_value() {
    char c = line_[pos_];
    if (c == '\'' || c == '"') {
      scan_quoted(c);
    } else {
      std::size_t end = pos_;
      while (end < line_.size() && !ends_unquoted(line_[end])) ++end;
      text_.assign(line_, pos_, end - pos_);
      pos_ = end;
    }
  }

  // A quoted value may hold blanks, commas and slashes; a doubled quote stands
  // for one quote. Without its closing quote it runs to the end of the line.
  void scan_quoted(char quote) {
    text_.clear();
    ++pos_;
    while (pos_ < line_.size()) {
      char c = line_[pos_++];
      if (c != quote) {
        text_ += c;
      } else if (pos_ < line_.size() && line_[pos_] == quote) {
        text_ += quote;
        ++pos_;
      } else {
        return;
      }
    }
  }

  InputFile& file_;
  Lines lines_;
  std::string line_;
  std::size_t pos_ = 0;
  bool comma_is_empty_field_ = true;
  Item repeated_ = Item::Null;
  int repeats_left_ = 0;
  std::string text_;
  std::string as_written_;
};

std::string counted(int count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

std::string names_wanted(int numreg) {
  return "the dependent variable and " + counted(numreg, "regressor column");
}

std::string field_label(int field) {
  return "field " + std::to_string(field) +
         (field == 1 ? " (y)" : " (x column " + std::to_string(field - 1) + ")");
}

std::string row_label(int t, int n) {
  return "row " + std::to_string(t) + " of " + std::to_string(n);
}

// A name of exactly kNameLength characters: cut, or padded with blanks.
std::string fixed_length_name(std::string name) {
  name.resize(kNameLength, ' ');
  return name;
}

// Converts `text` to the double-precision value nearest to it. The exponent
// letter may be E, e, D or d, and a plus sign may lead. Returns
// result_out_of_range beyond the range of double precision and
// invalid_argument for any other text that is not a finite number.
std::errc to_finite_double(std::string text, double& value) {
  for (char& c : text) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  std::string_view digits = text;
  if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
  const char* last = digits.data() + digits.size();
  auto [end, ec] = std::from_chars(digits.data(), last, value);
  if (ec != std::errc()) return ec;
  return end == last && std::isfinite(value) ? std::errc() : std::errc::invalid_argument;
}

[[noreturn]] void fail_on_number(const InputFile& file, const ListRead& read, int field, int t,
                                 std::errc ec) {
  file.fail("row " + std::to_string(t) + ", " + field_label(field) + ": '" + read.as_written() +
            "' is not a finite number" +
            (ec == std::errc::result_out_of_range ? " (outside the double-precision range)" : ""));
}

double parse_number(const InputFile& file, const ListRead& read, int field, int t) {
  double value = 0.0;
  std::errc ec = to_finite_double(read.text(), value);
  if (ec != std::errc()) fail_on_number(file, read, field, t, ec);
  return value;
}

// The names must all stand on line 1, unless a slash cuts the row short:
// names borrowed from the lines below would shift every row read after them.
[[noreturn]] void fail_on_missing_names(const InputFile& file, int found, int numreg) {
  if (file.line_number() == 0) file.fail_at_end("the names (" + names_wanted(numreg) + ")");
  file.fail(counted(found, "name") + ", " + std::to_string(numreg + 1) + " needed (" +
            names_wanted(numreg) + ")");
}

void read_names(InputFile& file, int numreg, SampleData& data) {
  ListRead read(file, ListRead::Lines::OnlyTheFirst);
  for (int k = 0; k <= numreg; ++k) {
    switch (read.next()) {
      case Item::Value:
        data.varname[k] = fixed_length_name(read.text());
        break;
      case Item::Null:
        break;
      case Item::EndOfRead:
        return;
      case Item::EndOfText:
        fail_on_missing_names(file, k, numreg);
    }
  }
}

[[noreturn]] void fail_on_missing_row(const InputFile& file, int field, int t, int n) {
  file.fail_at_end(field == 1 ? row_label(t, n) : field_label(field) + " of " + row_label(t, n));
}

// Row t: y(t), then x(t, 1) to x(t, numreg), on as many lines as it takes.
void read_row(InputFile& file, int t, int n, int numreg, SampleData& data) {
  ListRead read(file, ListRead::Lines::AsNeeded);
  for (int field = 1; field <= numreg + 1; ++field) {
    double& slot = field == 1 ? data.y()[t - 1] : data.x_at(t, field - 1);
    switch (read.next()) {
      case Item::Value:
        slot = parse_number(file, read, field, t);
        break;
      case Item::Null:
        break;
      case Item::EndOfRead:
        return;
      case Item::EndOfText:
        fail_on_missing_row(file, field, t, n);
    }
  }
}

}  // namespace

void read_data_file(InputFile& file, int n, int numreg, SampleData& data) {
  read_names(file, numreg, data);
  for (int t = 1; t <= n; ++t) read_row(file, t, n, numreg, data);
}

void print_first_observations(report::RecordWriter& report, int numdataprint, int numreg,
                              const SampleData& data) {
  // The storage holds kMaxObservations rows; a count beyond it prints nothing.
  if (numdataprint < 1 || numdataprint > numeric::kMaxObservations) return;
  static const report::Layout kHeading(
      R"(/, /, "First ", I6, " sample observations on dependent", " and explanatory variables used:")");
  static const report::Layout kRow(R"(I2, 2X, 100E12.5)");
  report.write(kHeading, {numdataprint});
  std::vector<report::Value> values;
  for (int i = 1; i <= numdataprint; ++i) {
    values.assign({i, data.y_or_zero(i)});
    for (int j = 1; j <= numreg; ++j) values.push_back(data.x_or_zero(i, j));
    report.write(kRow, values);
  }
}

}  // namespace driver
