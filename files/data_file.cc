// Reading the data file in free format, and writing its first observations.
#include "files/data_file.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "numeric/dimensions.h"
#include "report/layout.h"

namespace files {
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

  ListRead(InputFile& file, Lines lines) : file_(file), lines_(lines) { file_.next_line(line_); }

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
  std::string_view as_written() const {
    const std::size_t end = line_.find_first_of(" \t,", item_start_);
    return std::string_view(line_).substr(item_start_, end - item_start_);
  }
  // Whether the read has gone on past the line it started on.
  bool continued() const { return continued_; }
  // Whether the line holds a further item before its end or a slash: values
  // the read leaves unread. Separators alone are none.
  bool holds_more() const {
    if (repeats_left_ > 0 && repeated_ == Item::Value) return true;
    std::size_t next = line_.find_first_not_of(" \t,", pos_);
    return next != std::string::npos && line_[next] != '/';
  }

 private:
  static bool ends_unquoted(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

  bool continue_on_next_line() {
    if (lines_ == Lines::OnlyTheFirst || !file_.next_line(line_)) return false;
    pos_ = 0;
    continued_ = true;
    return true;
  }

  // An item begins at pos_: a value, or a repeat count with its value.
  Item scan_item() {
    item_start_ = pos_;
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
  bool continued_ = false;
  Item repeated_ = Item::Null;
  int repeats_left_ = 0;
  std::string text_;
  std::size_t item_start_ = 0;
};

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
  file.fail("row " + std::to_string(t) + ", " + field_label(field) + ": " +
            quoted_input(read.as_written()) + " is not a finite number" +
            (ec == std::errc::result_out_of_range ? " (outside the double-precision range)" : ""));
}

double parse_number(const InputFile& file, const ListRead& read, int field, int t) {
  double value = 0.0;
  std::errc ec = to_finite_double(read.text(), value);
  if (ec != std::errc()) fail_on_number(file, read, field, t, ec);
  return value;
}

bool reads_as_number(const std::string& text) {
  double value = 0.0;
  return to_finite_double(text, value) == std::errc();
}

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The largest magnitude whose square single precision holds.
const double kLargestSquarable = std::sqrt(static_cast<double>(std::numeric_limits<float>::max()));

// One read of the data file: the names and rows into the sample, and what
// looks amiss in them into the warnings.
class DataFileReader {
 public:
  DataFileReader(InputFile& file, int n, int numreg, int numlag, SampleData& data,
                 InputWarnings& warnings)
      : file_(file), n_(n), numreg_(numreg), numlag_(numlag), data_(data), warnings_(warnings) {}

  void read_names();
  void read_row(int t);

 private:
  using Kind = InputWarnings::Kind;

  // The first row that took values from the line below its own (row 0:
  // none yet).
  struct ShortRow {
    int line = 0;
    int row = 0;
    int values = 0;
  };

  void note(Kind kind, int field) {
    warnings_.note(kind, file_.name(), file_.line_number(), field);
  }
  void note_extra_values(const ListRead& read) {
    if (read.holds_more()) note(Kind::kExtraValues, numreg_ + 2);
  }
  void note_huge_value(const ListRead& read, int field) {
    const std::string& name = data_.varname[field - 1];
    warnings_.note(Kind::kHugeValue, file_.name(), file_.line_number(), field,
                   "column " + quoted_input(name.substr(0, name.find_last_not_of(' ') + 1)) + ": " +
                       quoted_input(read.as_written()));
  }
  bool lag_differs(int t, int field) const;
  [[noreturn]] void fail_on_missing_names(int found) const;
  [[noreturn]] void fail_on_missing_row(int field, int t) const;

  InputFile& file_;
  const int n_, numreg_, numlag_;
  SampleData& data_;
  InputWarnings& warnings_;
  ShortRow first_short_row_;
};

// The names must all stand on line 1, unless a slash cuts the row short:
// names borrowed from the lines below would shift every row read after them.
void DataFileReader::fail_on_missing_names(int found) const {
  if (file_.line_number() == 0) file_.fail_at_end("the names (" + names_wanted(numreg_) + ")");
  file_.fail(counted(found, "name") + ", " + std::to_string(numreg_ + 1) + " needed (" +
             names_wanted(numreg_) + ")");
}

void DataFileReader::read_names() {
  ListRead read(file_, ListRead::Lines::OnlyTheFirst);
  int names = 0;
  int numbers = 0;
  for (int k = 0; k <= numreg_; ++k) {
    const Item item = read.next();
    if (item == Item::EndOfText) fail_on_missing_names(k);
    if (item == Item::EndOfRead) return;
    if (item == Item::Null) {
      note(Kind::kEmptyField, k + 1);
      continue;
    }
    data_.varname[k] = fixed_length_name(read.text());
    ++names;
    if (reads_as_number(read.text())) ++numbers;
  }
  note_extra_values(read);
  if (names > 0 && numbers == names) note(Kind::kNumericNames, 0);
}

// When the file ends inside a row after an earlier row ran short and took
// values from the line below, that short row is the likely fault, not the
// end of the file.
void DataFileReader::fail_on_missing_row(int field, int t) const {
  if (first_short_row_.row > 0) {
    const ShortRow& s = first_short_row_;
    throw InputError(file_.name(), s.line,
                     "row " + std::to_string(s.row) + " has " + std::to_string(s.values) + " of " +
                         std::to_string(numreg_ + 1) +
                         " values and continues on the next line; the file then ends before row " +
                         std::to_string(t) + " is complete");
  }
  file_.fail_at_end(field == 1 ? row_label(t, n_) : field_label(field) + " of " + row_label(t, n_));
}

// Regressor column j <= numlag holds y lagged j periods: in row t > j it
// should be y(t - j) to the bit, as read.
bool DataFileReader::lag_differs(int t, int field) const {
  const int j = field - 1;
  return j >= 1 && j <= numlag_ && t > j && !same_bits(data_.x_at(t, j), data_.y()[t - j - 1]);
}

// Row t: y(t), then x(t, 1) to x(t, numreg), on as many lines as it takes.
void DataFileReader::read_row(int t) {
  ListRead read(file_, ListRead::Lines::AsNeeded);
  const int first_line = file_.line_number();
  bool continued = false;
  bool lag_noted = false;
  for (int field = 1; field <= numreg_ + 1; ++field) {
    const Item item = read.next();
    if (read.continued() && !continued) {
      continued = true;
      warnings_.note(Kind::kContinuedRow, file_.name(), first_line, 0);
      if (first_short_row_.row == 0) first_short_row_ = ShortRow{first_line, t, field - 1};
    }
    if (item == Item::EndOfText) fail_on_missing_row(field, t);
    if (item == Item::EndOfRead) return;
    if (item == Item::Null) {
      note(Kind::kEmptyField, field);
      continue;
    }
    double& slot = field == 1 ? data_.y()[t - 1] : data_.x_at(t, field - 1);
    slot = parse_number(file_, read, field, t);
    if (std::fabs(slot) > kLargestSquarable) note_huge_value(read, field);
    if (!lag_noted && lag_differs(t, field)) {
      lag_noted = true;
      note(Kind::kLagMismatch, field);
    }
  }
  note_extra_values(read);
}

}  // namespace

void read_data_file(InputFile& file, int n, int numreg, int numlag, SampleData& data,
                    InputWarnings& warnings) {
  DataFileReader reader(file, n, numreg, numlag, data, warnings);
  reader.read_names();
  for (int t = 1; t <= n; ++t) reader.read_row(t);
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

}  // namespace files
