// Reading a CSV file of series into its fields.
#include "files/series_csv.h"

#include <algorithm>

namespace files {
namespace {

std::string field_label(std::size_t index) { return "field " + std::to_string(index + 1); }

// Splits the record that starts on `line` into its fields, reading on while
// a quoted field is open; a line end inside quotes is kept as LF.
class RecordSplitter {
 public:
  // Both references are held, not copied: `line` is the caller's buffer and holds a later line of
  // the file once a quoted field has run over a line end.
  RecordSplitter(InputFile& file, std::string& line) : file_(file), line_(line) {}

  // At the top of each turn pos_ is at the start of a field; both take functions leave it on the
  // comma that follows or at the end of the line. A trailing comma therefore yields one more,
  // empty field: "a," gives "a", steps past the comma to the end, and the next turn takes "". An
  // empty line gives one empty field.
  std::vector<std::string> split() {
    std::vector<std::string> fields;
    while (true) {
      std::string field;
      if (pos_ < line_.size() && line_[pos_] == '"') {
        take_quoted(field, fields.size());
      } else {
        take_plain(field, fields.size());
      }
      fields.push_back(std::move(field));
      if (pos_ == line_.size()) return fields;
      ++pos_;
    }
  }

 private:
  void take_plain(std::string& field, std::size_t index) {
    // Without a further comma find returns npos, which min cuts to the line's length, so the last
    // field ends there.
    const std::size_t end = std::min(line_.find(',', pos_), line_.size());
    field.assign(line_, pos_, end - pos_);
    if (field.find('"') != std::string::npos) {
      file_.fail(field_label(index) +
                 ": a quote inside an unquoted field (quote the whole field and double the quote)");
    }
    pos_ = end;
  }

  void take_quoted(std::string& field, std::size_t index) {
    // Remembered before any further line is read: an unclosed quote is noticed only at the end of
    // the file, and the error has to name the line where it opened.
    const int opened_on = file_.line_number();
    ++pos_;
    while (true) {
      if (pos_ == line_.size()) {
        // This overwrites line_, which loses nothing because the characters before the line end
        // are already in `field`; pos_ then restarts at 0 in the new line.
        if (!file_.next_line(line_)) {
          throw InputError(file_.name(), opened_on,
                           field_label(index) + ": the quote that opens it is never closed");
        }
        field.push_back('\n');
        pos_ = 0;
        continue;
      }
      const char c = line_[pos_++];
      if (c != '"') {
        // In "a""b",c the quote after a is followed by another, so the pair adds one quote; the
        // quote after b is followed by a comma and closes the field, which is then a"b.
        field.push_back(c);
      } else if (pos_ < line_.size() && line_[pos_] == '"') {
        field.push_back('"');
        ++pos_;
      } else {
        break;
      }
    }
    // split() steps over one character after each field without looking at it, so that character
    // must be a comma.
    if (pos_ < line_.size() && line_[pos_] != ',') {
      file_.fail(field_label(index) + ": " + quoted_input(line_.substr(pos_)) +
                 " follows its closing quote");
    }
  }

  InputFile& file_;
  std::string& line_;
  std::size_t pos_ = 0;
};

void add_record(InputFile& file, std::string& line, SeriesTable& table) {
  SeriesRecord record;
  // Taken before the split, which may read on through further lines; the record and a wrong-length
  // error both name the line it starts on.
  record.line = file.line_number();
  record.fields = RecordSplitter(file, line).split();
  if (record.fields.size() != table.names.size()) {
    throw InputError(file.name(), record.line,
                     counted(static_cast<int>(record.fields.size()), "field") +
                         " where the header has " + std::to_string(table.names.size()));
  }
  table.records.push_back(std::move(record));
}

}  // namespace

std::string quoted_field(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

std::string csv_field(std::string_view text) {
  return text.find_first_of(",\"\r\n") == std::string_view::npos ? std::string(text)
                                                                 : quoted_field(text);
}

// The comparison is exact, so case and blanks count, and a name that occurs twice yields its first
// column.
int SeriesTable::column(std::string_view name) const {
  const auto found = std::find(names.begin(), names.end(), name);
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

SeriesTable read_series_csv(InputFile& file) {
  SeriesTable table;
  table.file = file.name();
  std::string line;
  if (!file.next_line(line)) file.fail_at_end("the header row of names");
  // The header goes through the same splitter as the records, so a quoted name may hold commas or
  // line ends.
  table.names = RecordSplitter(file, line).split();
  // Empty lines count as records only when a record follows them.
  std::vector<int> empty_lines;
  while (file.next_line(line)) {
    if (line.empty()) {
      empty_lines.push_back(file.line_number());
      continue;
    }
    for (int empty_line : empty_lines) {
      if (table.names.size() != 1) {
        throw InputError(file.name(), empty_line,
                         "an empty line where the header has " +
                             counted(static_cast<int>(table.names.size()), "field"));
      }
      table.records.push_back(SeriesRecord{empty_line, {""}});
    }
    // Without this the same empty lines would be added again before every later record.
    empty_lines.clear();
    add_record(file, line, table);
  }
  return table;
}

}  // namespace files
