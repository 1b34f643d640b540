// The rolling-window analysis and the window p-value file.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/input_file.h"
#include "driver/parameters.h"
#include "driver/sample_data.h"
#include "engine/test_runner.h"
#include "numeric/random.h"
#include "report/record_writer.h"

namespace driver {

inline constexpr const char* kWindowFileName = "quorvantelis_window_pvalues.csv";

// The p-values of every window, in the column order of the window file.
class WindowPvalueStore {
 public:
  struct Row {
    std::int32_t window, start, end;
    std::vector<float> pvalues;
  };

  void add(std::int32_t window, std::int32_t start, std::int32_t end,
           const engine::SplitTestResult& result, int taumin, int taumax);
  const std::vector<Row>& rows() const { return rows_; }

 private:
  std::vector<Row> rows_;
};

// Writes the window file: its header for the split points taumin .. taumax
// and one row per stored window.
void write_window_file(const WindowPvalueStore& store, int taumin, int taumax);

// Everything a test of a sample needs besides the sample.
struct EngineContext {
  numeric::GeneratorState& generators;
  report::RecordWriter& report;
  report::RecordWriter& console;
  engine::TestRunner& runner;
};

// Reads lengthwindow (record 12), tests every window of that length with the
// random stream running on, writes each window's summary and finally the
// window file. The window split points replace those of p.
void run_rolling_windows(InputFile& parameters, RunParameters& p, const SampleData& data,
                         EngineContext& context);

// The design of observations first .. first + n - 1 of the sample: the whole
// sample or a rolling window, a view of the data in place.
engine::RegressionDesign make_design(const SampleData& data, const RunParameters& p, int first,
                                     int n);
engine::TestSettings make_settings(const RunParameters& p);

}  // namespace driver
