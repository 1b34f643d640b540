// Input the program takes but that probably does not say what its writer
// meant, gathered into one warning line per kind of finding.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace files {

class InputWarnings {
 public:
  enum class Kind {
    kBlankRecord,     // a parameter record blank in columns 1 to 5: it reads as 0
    kColumnSixDigit,  // a digit in column 6 right after a record's number
    kNumericNames,    // every name of the names row reads as a number
    kExtraValues,     // a line holding values past those the model uses
    kEmptyField,      // an empty field where a name or value is needed
    kContinuedRow,    // a data row running onto the next line
    kLagMismatch,     // a lag column that is not the dependent variable lagged
    kHugeValue,       // a value whose square overflows single precision
  };

  // One finding of `kind` at `line` of `file`, in its field `field` (counted
  // from 1; 0 when the finding has no field).
  // `detail` completes the first finding's text (the column and the value
  // of a huge value).
  void note(Kind kind, std::string_view file, int line, int field, std::string_view detail = {});

  // One line per kind noted since the last take, in the order of Kind, each
  // "quorvantelis: warning: " with the count and the first place found; the
  // findings taken are forgotten.
  std::vector<std::string> take_lines();

 private:
  struct Finding {
    int count = 0;
    std::string file;
    int line = 0;
    int field = 0;
    std::string detail;
  };
  static constexpr int kKinds = static_cast<int>(Kind::kHugeValue) + 1;

  std::array<Finding, kKinds> findings_;
};

}  // namespace files
