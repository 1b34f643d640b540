// Rolling windows: one test per window and the window p-value file.
#include "driver/rolling_windows.h"

#include <array>

#include "driver/summary_report.h"

namespace driver {
namespace {

using report::Layout;
using report::Value;

// Summary entries in the order of the window file's columns 4 to 32: the
// order statistics, the mean, the usual F (bootstrap, then F theory) and the
// MSE-F statistics by ascending horizon.
constexpr int kSummaryColumns = engine::kNumQuantiles + 3 + engine::kNumHorizons;
// The 3 are the mean and the two p-values of the usual F. A summary column added on one side only
// stops the build here instead of shifting the columns of the file.
static_assert(kSummaryColumns == files::kWindowSummaryColumns);

constexpr std::array<int, kSummaryColumns> file_entries() {
  std::array<int, kSummaryColumns> entries{};
  int c = 0;
  for (int j = 0; j < engine::kNumQuantiles; ++j) entries[c++] = engine::quantile_entry(j);
  entries[c++] = engine::kMeanEntry;
  entries[c++] = engine::kUsualFEntry;
  entries[c++] = engine::kUsualFTheoryEntry;
  for (int length : engine::kHorizonsAscending) entries[c++] = engine::mse_f_entry(length);
  return entries;
}

// Being constexpr, the table is filled at compile time, where a write past its end is a compile
// error.
constexpr std::array<int, kSummaryColumns> kFileEntries = file_entries();

// Each window's heading before its printout; once its p-values are known,
// its summary, its row of the window file and its console line.
class WindowSink final : public engine::SampleSink {
 public:
  WindowSink(const RunParameters& p, WindowOutputs& out, WindowProgress& progress, int done)
      : p_(p), out_(out), progress_(progress), done_(done) {}

  void begin(int index) override {
    static const Layout kHeading(
        R"~(/, /, /, "Using data for window number ", I5, " observations  (", I5, ",", I5, "):")~");
    // index counts from 0 among the windows handed to the runner, which leaves out the first
    // done_. With done_ = 3, index 0 is window 4. Windows move on by one period, so the number is
    // also the first period: with a length of 100, window 4 covers 4 to 103.
    const int iw = done_ + index + 1;
    out_.report.write(kHeading, {iw, iw, iw + p_.lengthwindow - 1});
  }

  void end(int index, const engine::SplitTestResult& result) override {
    static const Layout kFinished(R"(" Finished working on window  #", I5)");
    const int iw = done_ + index + 1;
    write_summary(out_.report, result, p_.numsim, p_.taumin, p_.taumax);
    write_row(iw, result);
    progress_.finished(iw, result);
    out_.console.write(kFinished, {iw});
  }

 private:
  void write_row(int iw, const engine::SplitTestResult& result) {
    row_.window = iw;
    row_.start = iw;
    row_.end = iw + p_.lengthwindow - 1;
    // The row is reused from window to window, so the last window's p-values must go before new
    // ones are appended.
    row_.pvalues.clear();
    for (int entry : kFileEntries) row_.pvalues.push_back(result.pval[entry]);
    // The split points follow the fixed columns, one p-value each from taumin to taumax, so every
    // row of a run has the same width.
    for (int tau = p_.taumin; tau <= p_.taumax; ++tau) {
      row_.pvalues.push_back(result.pval[engine::split_entry(tau)]);
    }
    files::write_window_row(out_.window_file, row_);
  }

  const RunParameters& p_;
  WindowOutputs& out_;
  WindowProgress& progress_;
  int done_;
  files::WindowRow row_;
};

}  // namespace

// Nothing is copied: the pointers lead into data, which must outlive the design. Both y and x
// start first - 1 places further on, and ld stays that of the whole storage, so each column of x
// still begins at the same period as y.
engine::RegressionDesign make_design(const SampleData& data, const RunParameters& p, int first,
                                     int n) {
  engine::RegressionDesign d;
  d.y = data.y() + (first - 1);
  d.x = data.storage.x() + (first - 1);
  d.ld = data.storage.ld();
  d.varname = data.varname.data();
  d.n = n;
  d.numreg = p.numreg;
  d.numlag = p.numlag;
  d.numcause = p.numcause;
  return d;
}

// weight points into p, so p must outlive the settings and keep its weights in place.
engine::TestSettings make_settings(const RunParameters& p) {
  engine::TestSettings s;
  s.taumin = p.taumin;
  s.taumax = p.taumax;
  s.weight = p.weight.data();
  s.numsim = p.numsim;
  s.iwild = p.iwild;
  s.ilagdep = p.ilagdep;
  return s;
}

std::vector<engine::SampleTest> window_tests(const SampleData& data, const RunParameters& p) {
  // For n = 200 and a length of 150 this gives 51 windows, the last covering 51 to 200.
  // lengthwindow must not exceed n: a count below zero would become a huge size in reserve().
  const int numwindow = p.n - p.lengthwindow + 1;
  std::vector<engine::SampleTest> windows;
  windows.reserve(static_cast<std::size_t>(numwindow));
  for (int iw = 1; iw <= numwindow; ++iw) {
    windows.push_back({make_design(data, p, iw, p.lengthwindow), make_settings(p)});
  }
  return windows;
}

void test_windows(const std::vector<engine::SampleTest>& windows, int done, const RunParameters& p,
                  WindowOutputs& out, WindowProgress& progress) {
  WindowSink sink(p, out, progress, done);
  // done must lie between 0 and the number of windows; when they are equal, the span is empty. The
  // windows skipped draw nothing here, so on a resumed run out.generators must already stand past
  // their draws.
  const std::span<const engine::SampleTest> left(windows.begin() + done, windows.end());
  out.runner.run(left, out.generators, out.report, out.console, sink);
}

// The count is worked out from p as in window_tests(), so it covers the windows of the whole run,
// including those finished before a resume.
void write_windows_closing(report::RecordWriter& report, const RunParameters& p) {
  report.write(Layout(R"(/, "Tests were done on ", I4, " windows of ", "length ", I4, ".")"),
               {p.n - p.lengthwindow + 1, p.lengthwindow});
}

}  // namespace driver
