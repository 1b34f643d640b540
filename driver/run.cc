// The run driver: header, parameters, data, full-sample test, windows, run end.
#include "driver/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "driver/clock.h"
#include "driver/data_file.h"
#include "driver/parameters.h"
#include "driver/rolling_windows.h"
#include "driver/summary_report.h"
#include "engine/split_test.h"
#include "numeric/random.h"

namespace driver {
namespace {

using report::Layout;
using report::RecordWriter;
using report::Value;

void write_time_and_date(RecordWriter& report, const char* time_layout) {
  ClockReading now = read_clock();
  std::string_view time = now.time;
  std::string_view date = now.date;
  // Seconds keep two of the clock's three decimals, cut rather than rounded.
  report.write(Layout(time_layout), {Value(time.substr(0, 4)), Value(time.substr(4, 5))});
  report.write(Layout(R"("Current Date: (MM/DD/YYYY) ", A2, "/", A2, "/", A4)"),
               {Value(date.substr(4, 2)), Value(date.substr(6, 2)), Value(date.substr(0, 4))});
}

void write_header(RecordWriter& report) {
  report.write(Layout(R"("Version ", I2, "-", I2, "-", I4)"), {5, 4, 2016});
  write_time_and_date(report, R"("Run Started at: (HHMM:SS:hh) ", A4, ":", A5)");
  report.write(Layout("/"), {});
}

void write_run_end(RecordWriter& report) {
  write_time_and_date(report, R"(/, /, /, "Run Ended at: (HHMM:SS:hh) ", A4, ":", A5)");
}

std::unique_ptr<std::FILE, int (*)(std::FILE*)> open_report() {
  std::FILE* f = std::fopen(kReportFileName, "wb");
  if (f == nullptr) {
    throw InputError(std::string(kReportFileName) + ": cannot be written: " + std::strerror(errno));
  }
  return {f, std::fclose};
}

void read_sample(RecordWriter& report, const RunParameters& p, SampleData& data) {
  InputFile file(kDataFileName);
  read_data_file(file, p.n, p.numreg, data);
  print_first_observations(report, p.numdataprint, p.numreg, data);
}

// The full sample's summary once its p-values are known.
class FullSampleSink final : public engine::SampleSink {
 public:
  FullSampleSink(RecordWriter& report, const RunParameters& p) : report_(report), p_(p) {}
  void begin(int) override {}
  void end(int, const engine::SplitTestResult& result) override {
    write_summary(report_, result, p_.numsim, p_.taumin, p_.taumax);
  }

 private:
  RecordWriter& report_;
  const RunParameters& p_;
};

}  // namespace

int run_program(const RunOptions& options) {
  numeric::choose_kernels(options.kernels);
  auto report_file = open_report();
  RecordWriter report = RecordWriter::file(report_file.get());
  RecordWriter console = RecordWriter::console();
  write_header(report);

  InputFile parameters(kParameterFileName);
  RunParameters p;
  read_parameters(parameters, report, p);
  auto generators = std::make_unique<numeric::GeneratorState>();
  numeric::seed_generators(*generators, p.iseed);
  set_up_split_points(report, p);

  // The threads start while the data file is read.
  const int threads = options.threads > 0 ? options.threads : engine::available_cpus();
  engine::TestRunner runner(threads, {p.n, p.numreg, p.nsplit});

  auto data = std::make_unique<SampleData>(p.n, p.numreg);
  read_sample(report, p, *data);

  report.write(Layout(R"(/, /, /, "Using data read in (after skipping ", I5, " observations:")"), {0});
  EngineContext context{*generators, report, console, runner};
  const engine::SampleTest full{make_design(*data, p, 1, p.n), make_settings(p)};
  FullSampleSink sink(report, p);
  runner.run({&full, 1}, *generators, report, console, sink);

  if (p.nsplit > 1) {
    run_rolling_windows(parameters, p, *data, context);
  } else {
    write_window_file(WindowPvalueStore(), p.taumin, p.taumax);
  }
  write_run_end(report);
  return 0;
}

}  // namespace driver
