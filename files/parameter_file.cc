// Parameter records: the table, reading one, and writing a whole file.
#include "files/parameter_file.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace files {
namespace {

// Turns fixed-column records into integers and back, driven by one table that ties each record
// number to a RunParameters member, a name and a meaning. read_record finds its entry, has
// read_parameter_record consume one line, and stores the value with its line number;
// read_parameters_through repeats this in table order. parameter_file_text walks the same table,
// so changing an entry alters reading and writing together. Nothing in a line says which record it
// is, so lines must be consumed in file order.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Records that read, but probably not as their writer meant: blank columns
// 1 to 5 read as 0, and a digit in column 6 looks part of the number.
void note_suspicious_record(const InputFile& file, std::string_view line, InputWarnings& warnings) {
  // Short lines count too: an empty line gives an empty substr, for which find_first_not_of also
  // returns npos.
  if (line.substr(0, 5).find_first_not_of(' ') == std::string_view::npos) {
    warnings.note(InputWarnings::Kind::kBlankRecord, file.name(), file.line_number(), 0);
  }
  // Both columns must be digits: "   1234" reads as 12 and is noted, while "   12 34" is not.
  if (line.size() > 5 && is_digit(line[4]) && is_digit(line[5])) {
    warnings.note(InputWarnings::Kind::kColumnSixDigit, file.name(), file.line_number(), 0);
  }
}

}  // namespace

// Entries must follow the enumerators without a gap: parameter_record indexes by record -
// kRecordN, and read_parameters_through stops at the first record beyond the last one wanted.
const std::array<ParameterRecord, 12> kParameterRecords = {{
    {records::kRecordN, &RunParameters::n, "n", "sample length"},
    {records::kRecordNumvarreadin, &RunParameters::numvarreadin, "numvarreadin",
     "explanatory columns besides the lags (the constant counts)"},
    {records::kRecordNumlag, &RunParameters::numlag, "numlag", "lagged dependent variables"},
    {records::kRecordNumcause, &RunParameters::numcause, "numcause",
     "putative causing variables (the last columns)"},
    {records::kRecordNumsim, &RunParameters::numsim, "numsim", "bootstrap samples"},
    {records::kRecordNumsimprint, &RunParameters::numsimprint, "numsimprint",
     "simulations printed (echoed only)"},
    {records::kRecordNumdataprint, &RunParameters::numdataprint, "numdataprint",
     "rows of data shown in the report"},
    {records::kRecordIwild, &RunParameters::iwild, "iwild", "1 wild, 0 ordinary bootstrap"},
    {records::kRecordMindf, &RunParameters::mindf, "mindf",
     "least degrees of freedom in each part of a split"},
    {records::kRecordIseed, &RunParameters::iseed, "iseed", "seed of the generators (1 to 99999)"},
    {records::kRecordIlagdep, &RunParameters::ilagdep, "ilagdep",
     "1 generated samples start from the data, 0 from bootstrap draws"},
    {records::kRecordLengthwindow, &RunParameters::lengthwindow, "lengthwindow",
     "rolling window length (above n: the full sample only)"},
}};

const ParameterRecord& parameter_record(Record record) {
  return kParameterRecords[static_cast<std::size_t>(record - records::kRecordN)];
}

std::int32_t read_parameter_record(InputFile& file, const char* field, InputWarnings& warnings) {
  std::string line;
  if (!file.next_line(line)) file.fail_at_end(std::string("the record of ") + field);
  note_suspicious_record(file, line, warnings);
  std::string digits;
  // Blanks are dropped wherever they stand, so "1 2 3" reads as 123.
  for (char c : line.substr(0, 5)) {
    if (c != ' ') digits.push_back(c);
  }
  if (digits.empty()) return 0;
  // from_chars accepts a minus but no plus, so one leading plus is stepped over here. A lone "+"
  // then leaves first == last, which the check below rejects.
  const char* first = digits.data() + (digits[0] == '+' ? 1 : 0);
  const char* last = digits.data() + digits.size();
  std::int32_t value = 0;
  auto result = std::from_chars(first, last, value);
  // from_chars stops without an error at the first character it can't use, so ptr must have
  // reached the end: "12.5" stops at the point and fails.
  if (result.ec != std::errc() || result.ptr != last || first == last || *first == '+') {
    file.fail(std::string("columns 1 to 5 hold no integer for ") + field + ": " +
              quoted_input(line.substr(0, 5)));
  }
  return value;
}

void read_record(InputFile& file, RunParameters& p, Record record, InputWarnings& warnings) {
  const ParameterRecord& r = parameter_record(record);
  p.*r.field = read_parameter_record(file, r.name, warnings);
  p.record_line[record] = file.line_number();
}

RunParameters read_parameters_through(InputFile& file, Record last) {
  RunParameters p;
  InputWarnings warnings;
  for (const ParameterRecord& r : kParameterRecords) {
    if (r.record > last) break;
    read_record(file, p, r.record, warnings);
  }
  return p;
}

std::string parameter_file_text(const RunParameters& p) {
  std::string text;
  for (const ParameterRecord& r : kParameterRecords) {
    // The longest value, -2147483648, takes 11 characters and a terminating null, so 16 are
    // enough.
    char value[16];
    std::snprintf(value, sizeof value, "%5d", static_cast<int>(p.*r.field));
    text += std::string(value) + " " + r.name + ": " + r.meaning + "\n";
  }
  return text;
}

}  // namespace files
