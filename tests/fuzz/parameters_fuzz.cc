// Fuzzes the reading of the parameter file and the split points derived from
// it, in the order of a run: the input is the file's text. Records the
// program cannot take end in InputError, checks that reject the run in
// RunStopped; anything else the sanitizers or libFuzzer see is a fault. A
// file that reads through is written out again and must read back alike.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/parameters.h"
#include "files/input_file.h"
#include "files/input_warnings.h"
#include "files/parameter_file.h"
#include "report/record_writer.h"
#include "tests/fuzz/memory_stream.h"

namespace {

void check_written_file_reads_back(const files::RunParameters& p) {
  std::string text = files::parameter_file_text(p);
  fuzz::Stream stream =
      fuzz::open_memory_stream(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  files::InputFile file(files::kParameterFileName, stream.get());
  files::RunParameters again;
  files::InputWarnings warnings;
  for (const files::ParameterRecord& r : files::kParameterRecords) {
    files::read_record(file, again, r.record, warnings);
    if (again.*r.field != p.*r.field) {
      std::fprintf(stderr, "%s: %d written, %d read back\n", r.name, p.*r.field, again.*r.field);
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Stream stream = fuzz::open_memory_stream(data, size);
  files::InputFile file(files::kParameterFileName, stream.get());
  std::string text;
  report::RecordWriter report = report::RecordWriter::memory(text);
  files::RunParameters p;
  files::InputWarnings warnings;
  try {
    driver::read_parameters(file, report, p, warnings);
    driver::set_up_split_points(report, p);
    if (driver::read_lengthwindow(file, report, p, warnings)) {
      driver::set_window_split_points(report, p);
    }
    check_written_file_reads_back(p);
  } catch (const files::InputError&) {
  } catch (const driver::RunStopped&) {
  }
  warnings.take_lines();
  return 0;
}
