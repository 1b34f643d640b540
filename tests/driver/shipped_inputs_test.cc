// The shipped inputs (the example and every golden case) raise no warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "driver/parameters.h"
#include "files/data_file.h"
#include "files/input_warnings.h"

namespace driver {
namespace {

using files::SampleData;

// Every warning of both files of the folder `dir`, read as a run reads them;
// stops and input errors of the inputs made to fail end the read quietly.
std::vector<std::string> warnings_of(const std::filesystem::path& dir) {
  InputWarnings warnings;
  RunParameters p;
  std::string report_text;
  report::RecordWriter report = report::RecordWriter::memory(report_text);
  InputFile parameters((dir / kParameterFileName).string());
  try {
    read_parameters(parameters, report, p, warnings);
    read_lengthwindow(parameters, report, p, warnings);
  } catch (const RunStopped&) {
  }
  const int numreg = p.numvarreadin + p.numlag;
  if (p.n < 1 || p.n > numeric::kMaxObservations || numreg < 0 || numreg >= numeric::kMaxColumns) {
    ADD_FAILURE() << dir << ": parameters too far off to read the data";
    return warnings.take_lines();
  }
  auto data = std::make_unique<SampleData>();
  try {
    InputFile file((dir / files::kDataFileName).string());
    files::read_data_file(file, p.n, numreg, p.numlag, *data, warnings);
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
  ASSERT_GT(folders.size(), 10u);
  for (const std::filesystem::path& dir : folders) {
    const std::vector<std::string> warnings = warnings_of(dir);
    // The one case whose data file copies a lag on purpose, to test an
    // aliased lag column, is warned about that alone.
    if (dir.filename() == "copied_lag") {
      ASSERT_EQ(warnings.size(), 1u) << dir;
      EXPECT_NE(warnings[0].find("a lag column that is not y lagged"), std::string::npos) << warnings[0];
      continue;
    }
    EXPECT_EQ(warnings, std::vector<std::string>{}) << dir;
  }
}

}  // namespace
}  // namespace driver
