// The rolling-window analysis and the window p-value file.
#pragma once

#include <vector>

#include "driver/parameters.h"
#include "engine/sample_runner.h"
#include "files/sample_data.h"
#include "files/window_file.h"
#include "numeric/random.h"
#include "report/record_writer.h"

namespace driver {

using files::SampleData;

using files::kWindowFileName;

// Everything the windows' tests write to and draw from.
struct WindowOutputs {
  numeric::GeneratorState& generators;
  report::RecordWriter& report;
  report::RecordWriter& console;
  report::RecordWriter& window_file;
  engine::SampleRunner& runner;
};

// Told of each window once its summary is in the report and its row in the
// window file, before its console line.
class WindowProgress {
 public:
  virtual void finished(int iw, const engine::SplitTestResult& result) = 0;

 protected:
  ~WindowProgress() = default;
};

// The tests of windows 1 .. n - lengthwindow + 1, with the window split
// points of p.
std::vector<engine::SampleTest> window_tests(const SampleData& data, const RunParameters& p);

// Tests the windows after the first `done` of `windows`, with the random
// stream running on: each window's heading and printout, its summary, its
// row of the window file and its console line.
void test_windows(const std::vector<engine::SampleTest>& windows, int done, const RunParameters& p,
                  WindowOutputs& out, WindowProgress& progress);

// The report's closing line of the windows.
void write_windows_closing(report::RecordWriter& report, const RunParameters& p);

// The design of observations first .. first + n - 1 of the sample: the whole
// sample or a rolling window, a view of the data in place.
engine::RegressionDesign make_design(const SampleData& data, const RunParameters& p, int first,
                                     int n);
engine::TestSettings make_settings(const RunParameters& p);

}  // namespace driver
