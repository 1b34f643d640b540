// Fuzzes the reading of the data file and the listing of its first rows.
// The first three bytes choose n (1 to 64), numreg (1 to 39) and numlag
// (0 to numreg), the fourth how many rows are listed (0 to n + 3, past the
// sample too); the rest is the file's text. Input the reader cannot take
// ends in InputError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/data_file.h"
#include "files/input_file.h"
#include "files/input_warnings.h"
#include "files/sample_data.h"
#include "report/record_writer.h"
#include "tests/fuzz/memory_stream.h"

namespace {

// Rows are kept few so that one execution stays well under a millisecond;
// the reader treats every row alike.
constexpr int kMaxRows = 64;
constexpr int kMaxRegressors = 39;
constexpr std::size_t kSizeBytes = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kSizeBytes) return 0;
  int n = 1 + data[0] % kMaxRows;
  int numreg = 1 + data[1] % kMaxRegressors;
  int numlag = data[2] % (numreg + 1);
  int numdataprint = data[3] % (n + 4);
  fuzz::Stream stream = fuzz::open_memory_stream(data + kSizeBytes, size - kSizeBytes);
  files::InputFile file(files::kDataFileName, stream.get());
  files::SampleData sample(n, numreg);
  files::InputWarnings warnings;
  try {
    files::read_data_file(file, n, numreg, numlag, sample, warnings);
  } catch (const files::InputError&) {
    return 0;
  }
  std::string text;
  report::RecordWriter report = report::RecordWriter::memory(text);
  files::print_first_observations(report, numdataprint, numreg, sample);
  warnings.take_lines();
  return 0;
}
