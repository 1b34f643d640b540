// Writing the periods file with quoted labels where they need it, and reading it back.
#include "files/periods_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "files/input_file.h"
#include "files/series_csv.h"
#include "report/output_file.h"

namespace files {
namespace {

// Writes period labels as a two-column CSV numbered from 1, and reads them back while checking
// that the numbers run on without a gap. Reading takes the whole file into memory; CsvRecords then
// hands out one record at a time by shortening a view of that text, so the text must outlive it.
// It counts lines as it goes, so that a failure can name the line its record starts on.
// write_periods and periods_file_text share one text builder, and read_periods and
// read_periods_text one parser.
constexpr std::string_view kHeader = "period,label";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string whole_file(const std::string& path) {
  // Binary mode keeps CR and LF as they are in the file, which CsvRecords needs to tell the line
  // ends apart. The pointer closes the file on the throwing paths too.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) throw InputError(path + ": cannot be opened: " + std::strerror(errno));
  std::string bytes;
  char buffer[65536];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f.get())) > 0;) {
    bytes.append(buffer, got);
  }
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  if (std::ferror(f.get())) throw InputError(path + ": cannot be read: " + std::strerror(errno));
  return bytes;
}

// The records of a CSV text, each a list of fields: RFC 4180, with CR LF, a
// lone CR or a lone LF ending a record, and a quoted field kept byte for byte
// (its line ends too). A record remembers the line it starts on.
class CsvRecords {
 public:
  CsvRecords(std::string path, std::string_view text) : path_(std::move(path)), text_(text) {
    // Left in place, the mark would become part of the first field, and the header would not match
    // "period".
    if (text_.starts_with(kByteOrderMark)) text_.remove_prefix(kByteOrderMark.size());
  }

  // Replaces what fields held. A blank line gives one empty field, which the caller's count of 2
  // rejects; a line end closing the text adds no further record.
  bool next(std::vector<std::string>& fields) {
    if (text_.empty()) return false;
    record_line_ = line_;
    fields.assign(1, std::string());
    while (!text_.empty()) {
      const char c = take();
      if (c == ',') {
        fields.emplace_back();
      } else if (c == '\r' || c == '\n') {
        end_line(c);
        // A quote opens a quoted field only as the field's first character; later in a plain field
        // it is an error.
        break;
      } else if (c == '"' && fields.back().empty()) {
        quoted_field(fields.back());
      } else {
        if (c == '"') fail("a quote inside an unquoted field");
        fields.back().push_back(c);
      }
    }
    return true;
  }

  int line() const { return record_line_; }
  [[noreturn]] void fail(std::string_view what) const {
    throw InputError(path_, record_line_, what);
  }

 private:
  char take() {
    const char c = text_.front();
    text_.remove_prefix(1);
    return c;
  }

  void end_line(char c) {
    // CR LF is one line end: its LF is dropped here, so that it neither counts twice nor starts an
    // empty record.
    if (c == '\r' && text_.starts_with('\n')) text_.remove_prefix(1);
    ++line_;
  }

  void quoted_field(std::string& field) {
    while (true) {
      if (text_.empty()) fail("a quoted label without its closing quote");
      const char c = take();
      if (c == '"') {
        // A quote followed by another stands for one quote, so "a""b" gives a"b; a single one
        // closes the field.
        if (!text_.starts_with('"')) break;
        text_.remove_prefix(1);
      }
      // In CR LF only the LF counts, so the pair adds one line while both characters are kept.
      if (c == '\n' || (c == '\r' && !text_.starts_with('\n'))) ++line_;
      field.push_back(c);
    }
    if (!text_.empty() && text_.front() != ',' && text_.front() != '\r' && text_.front() != '\n') {
      fail("text after a quoted label's closing quote");
    }
  }

  std::string path_;
  std::string_view text_;
  int line_ = 1;
  int record_line_ = 1;
};

int period_number(const CsvRecords& records, const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing end with the text's end rejects trailing characters, such as "3x", where from_chars
  // itself reports success.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
    records.fail("not a period number: " + quoted_input(text));
  }
  return value;
}

}  // namespace

std::string periods_file_text(const std::vector<std::string>& labels) {
  std::string text(kHeader);
  text.push_back('\n');
  for (std::size_t t = 1; t <= labels.size(); ++t) {
    text += std::to_string(t) + ',' + csv_field(labels[t - 1]) + '\n';
  }
  return text;
}

void write_periods(const std::string& path, const std::vector<std::string>& labels) {
  report::OutputFile out = report::OutputFile::create(path);
  out.write(periods_file_text(labels));
  out.close();
}

std::vector<std::string> read_periods(const std::string& path) {
  return read_periods_text(path, whole_file(path));
}

std::vector<std::string> read_periods_text(const std::string& path, std::string_view text) {
  CsvRecords records(path, text);
  std::vector<std::string> fields;
  if (!records.next(fields)) throw InputError(path, 1, "end of file before the header");
  if (fields.size() != 2 || fields[0] != "period" || fields[1] != "label") {
    records.fail("not a periods file's header '" + std::string(kHeader) + "'");
  }
  std::vector<std::string> labels;
  while (records.next(fields)) {
    if (fields.size() != 2) {
      records.fail(counted(static_cast<int>(fields.size()), "field") + ", not 2 (period,label)");
    }
    // After two labels the next number must be 3, so a repeat, a gap or a wrong start stops the
    // read at that record.
    const int expected = static_cast<int>(labels.size()) + 1;
    if (period_number(records, fields[0]) != expected) {
      records.fail("period " + quoted_input(fields[0]) + " where period " +
                   std::to_string(expected) + " belongs");
    }
    labels.push_back(std::move(fields[1]));
  }
  return labels;
}

}  // namespace files
