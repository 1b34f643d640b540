// Tests of the warning lines on accepted input, and that the shipped inputs raise none.
#include "driver/input_warnings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "driver/data_file.h"
#include "driver/parameters.h"

namespace driver {
namespace {

using Kind = InputWarnings::Kind;

TEST(InputWarnings, OneLinePerKindWithCountAndFirstPlace) {
  InputWarnings warnings;
  EXPECT_EQ(warnings.take_lines(), std::vector<std::string>{});
  warnings.note(Kind::kEmptyField, "d.csv", 4, 3);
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

// Every warning of both files of the folder `dir`, read as a run reads them;
// stops and input errors of the inputs made to fail end the read quietly.
std::vector<std::string> warnings_of(const std::filesystem::path& dir) {
  InputWarnings warnings;
  RunParameters p;
  std::string report_text;
  // The reading functions need a report to write to; this one goes to a string that is dropped on
  // return.
  report::RecordWriter report = report::RecordWriter::memory(report_text);
  InputFile parameters((dir / kParameterFileName).string());
  try {
    read_parameters(parameters, report, p, warnings);
    read_lengthwindow(parameters, report, p, warnings);
  } catch (const RunStopped&) {
  }
  // After a stop, p holds whatever was read up to then. Its sizes are checked here before they are
  // passed on to read the data, and sizes out of range fail the test instead of being used.
  const int numreg = p.numvarreadin + p.numlag;
  if (p.n < 1 || p.n > numeric::kMaxObservations || numreg < 0 || numreg >= numeric::kMaxColumns) {
    ADD_FAILURE() << dir << ": parameters too far off to read the data";
    return warnings.take_lines();
  }
  auto data = std::make_unique<SampleData>();
  try {
    InputFile file((dir / kDataFileName).string());
    read_data_file(file, p.n, numreg, p.numlag, *data, warnings);
  } catch (const InputError&) {
  }
  return warnings.take_lines();
}

TEST(InputWarnings, NoneForTheShippedInputs) {
  const std::filesystem::path source = QUORVANTELIS_SOURCE_DIR;
  std::vector<std::filesystem::path> folders = {source / "examples"};
  for (const auto& entry : std::filesystem::directory_iterator(source / "tests/golden/cases")) {
    folders.push_back(entry.path());
  }
  // A loop over too few folders would pass without showing much, so the test first insists on more
  // than ten, the examples folder included.
  ASSERT_GT(folders.size(), 10u);
  for (const std::filesystem::path& dir : folders) {
    EXPECT_EQ(warnings_of(dir), std::vector<std::string>{}) << dir;
  }
}

}  // namespace
}  // namespace driver
