// The warning lines on accepted input: one per kind, with its count and first place.
#include "files/input_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace files {
namespace {

using Kind = InputWarnings::Kind;

TEST(InputWarnings, OneLinePerKindWithCountAndFirstPlace) {
  InputWarnings warnings;
  EXPECT_EQ(warnings.take_lines(), std::vector<std::string>{});
  warnings.note(Kind::kEmptyField, "d.csv", 4, 3);
  // Field 0 stands for no field, and the message then gives the line alone.
  warnings.note(Kind::kBlankRecord, "p.inp", 2, 0);
  warnings.note(Kind::kEmptyField, "d.csv", 2, 1);
  warnings.note(Kind::kEmptyField, "d.csv", 9, 2);
  EXPECT_EQ(warnings.take_lines(),
            (std::vector<std::string>{
                "quorvantelis: warning: p.inp: line 2: 1 parameter record is blank in columns 1 to "
                "5 and read as 0 (a blank line shifts every record after it)",
                "quorvantelis: warning: d.csv: line 4, field 3: 3 empty fields stand for a needed "
                "name or value; the name is left blank, the value 0"}));
}

TEST(InputWarnings, TakingForgetsWhatWasTaken) {
  InputWarnings warnings;
  warnings.note(Kind::kContinuedRow, "d.csv", 5, 0);
  warnings.note(Kind::kContinuedRow, "d.csv", 8, 0);
  EXPECT_EQ(warnings.take_lines().size(), 1u);
  EXPECT_EQ(warnings.take_lines(), std::vector<std::string>{});
  warnings.note(Kind::kContinuedRow, "d.csv", 12, 0);
  EXPECT_EQ(warnings.take_lines(),
            std::vector<std::string>{
                "quorvantelis: warning: d.csv: line 12: 1 data row holds fewer values than the "
                "model uses and takes the rest from the next line"});
}

}  // namespace
}  // namespace files
