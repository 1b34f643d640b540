// The findings on accepted input and their warning lines.
#include "files/input_warnings.h"

#include "files/input_file.h"

namespace files {
namespace {

// Keeps one finding per kind, in a slot indexed by the kind's value. note stores the place of the
// first occurrence and merely counts the later ones; take_lines words each noted kind through
// what_was_found and clears its slot. Some of the sentences work out column numbers from the
// field, so whoever calls note must pass the field that the sentence for that kind expects.
std::string_view agreeing(int count, std::string_view one, std::string_view many) {
  return count == 1 ? one : many;
}

std::string rows_before(int lag) {
  return lag == 1 ? "the row before" : std::to_string(lag) + " rows before";
}

// What was found, how often, and what the program made of it.
std::string what_was_found(InputWarnings::Kind kind, int count, int field,
                           const std::string& detail) {
  using Kind = InputWarnings::Kind;
  const std::string records = counted(count, "parameter record");
  const std::string rows = counted(count, "data row");
  switch (kind) {
    case Kind::kBlankRecord:
      return records + " " + std::string(agreeing(count, "is", "are")) +
             " blank in columns 1 to 5 and read as 0 (a blank line shifts every record after it)";
    case Kind::kColumnSixDigit:
      return records + " " + std::string(agreeing(count, "has", "have")) +
             " a digit in column 6 right after the number; only columns 1 to 5 are read "
             "(123456 reads as 12345)";
    case Kind::kNumericNames:
      return "every name reads as a number, so the file seems to have no names row; "
             "this line is taken as the names all the same";
    case Kind::kExtraValues:
      // The field noted is the first one past those used, so field - 1 values are used, and one of
      // them is y: field 6 reads as 5 per row, y and 4 regressor columns.
      return counted(count, "line") + " " + std::string(agreeing(count, "holds", "hold")) +
             " more values than the model uses (" + std::to_string(field - 1) + " per row: y and " +
             counted(field - 2, "regressor column") + "); the extra values are not read";
    case Kind::kEmptyField:
      return counted(count, "empty field") + " " + std::string(agreeing(count, "stands", "stand")) +
             " for a needed name or value; the name is left blank, the value 0";
    case Kind::kContinuedRow:
      return rows + " " + std::string(agreeing(count, "holds", "hold")) +
             " fewer values than the model uses and " +
             std::string(agreeing(count, "takes", "take")) + " the rest from the next line";
    case Kind::kLagMismatch:
      // Field 1 is y, so a field's x column is one less, and that number is also its lag: field 3
      // is x column 2, compared with y of 2 rows before.
      return rows + " " + std::string(agreeing(count, "has", "have")) +
             " a lag column that is not y lagged (here x column " + std::to_string(field - 1) +
             ", which should equal y of " + rows_before(field - 1) +
             "); the values are used as read";
    case Kind::kHugeValue:
      // The largest single-precision number is about 3.4E+38, and its square root is a little over
      // 1.8E+19.
      return counted(count, "value") + " " + std::string(agreeing(count, "is", "are")) +
             " larger than 1.8E+19 in magnitude (here " + detail +
             "); the square of such a value overflows single precision, so the sums of squares "
             "are infinite and the statistics NaN: rescale the series";
  }
  // Each declared kind returns above; a kind added without a case would come out as an empty text.
  return {};
}

}  // namespace

void InputWarnings::note(Kind kind, std::string_view file, int line, int field,
                         std::string_view detail) {
  Finding& finding = findings_[static_cast<std::size_t>(kind)];
  if (finding.count++ > 0) return;
  finding.file = file;
  finding.line = line;
  finding.field = field;
  finding.detail = detail;
}

std::vector<std::string> InputWarnings::take_lines() {
  std::vector<std::string> lines;
  // kKinds is worked out from kHugeValue, so a kind declared after that one would get no slot and
  // not be visited here.
  for (int k = 0; k < kKinds; ++k) {
    Finding& f = findings_[static_cast<std::size_t>(k)];
    if (f.count == 0) continue;
    const std::string field = f.field > 0 ? ", field " + std::to_string(f.field) : "";
    lines.push_back("quorvantelis: warning: " + f.file + ": line " + std::to_string(f.line) +
                    field + ": " +
                    what_was_found(static_cast<Kind>(k), f.count, f.field, f.detail));
    // With the count back at 0, the next note of this kind is a first one again and stores its own
    // place.
    f = Finding();
  }
  return lines;
}

}  // namespace files
