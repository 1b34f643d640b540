// The report's opening and closing lines.
#include "driver/report_frame.h"

#include <string_view>

#include "driver/clock.h"

namespace driver {
namespace {

using report::Layout;
using report::Value;

void write_time_and_date(report::RecordWriter& report, const char* time_layout) {
  ClockReading now = read_clock();
  std::string_view time = now.time;
  std::string_view date = now.date;
  // Seconds keep two of the clock's three decimals, cut rather than rounded.
  report.write(Layout(time_layout), {Value(time.substr(0, 4)), Value(time.substr(4, 5))});
  report.write(Layout(R"("Current Date: (MM/DD/YYYY) ", A2, "/", A2, "/", A4)"),
               {Value(date.substr(4, 2)), Value(date.substr(6, 2)), Value(date.substr(0, 4))});
}

}  // namespace

// Single precision, in which the program has always computed, has no line
// of its own, so that its reports stay as they were.
void write_report_header(report::RecordWriter& report, numeric::Precision precision) {
  report.write(Layout(R"("Version ", I2, "-", I2, "-", I4)"), {5, 4, 2016});
  if (precision == numeric::Precision::kDouble) {
    report.write(Layout(R"("Arithmetic: double precision")"), {});
  }
  write_time_and_date(report, R"("Run Started at: (HHMM:SS:hh) ", A4, ":", A5)");
  report.write(Layout("/"), {});
}

void write_run_end(report::RecordWriter& report) {
  write_time_and_date(report, R"(/, /, /, "Run Ended at: (HHMM:SS:hh) ", A4, ":", A5)");
}

}  // namespace driver
