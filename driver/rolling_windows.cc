// Rolling windows: one test per window and the window p-value file.
#include "driver/rolling_windows.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "driver/summary_report.h"

namespace driver {
namespace {

using report::Layout;
using report::Value;

constexpr const char* kSummaryLabels[] = {
    "  window num  ", "  start obs.  ", "   end obs.   ", "   minimum    ", "quantile 5    ",
    "quantile 10   ", "quantile 15   ", "quantile 20   ", "quantile 25   ", "quantile 30   ",
    "quantile 35   ", "quantile 40   ", "quantile 45   ", "    median    ", "quantile 55   ",
    "quantile 60   ", "quantile 65   ", "quantile 70   ", "quantile 75   ", "quantile 80   ",
    "quantile 85   ", "quantile 90   ", "quantile 95   ", "   maximum    ", "    mean      ",
    "usual F boot  ", "usual F theory", "  MSE-F 5     ", "  MSE-F 10    ", "  MSE-F 20    ",
    "  MSE-F 40    ", "  MSE-F 100   "};

// Summary entries in the order of the window file's columns 4 to 32: the
// order statistics, the mean, the usual F (bootstrap, then F theory) and the
// MSE-F statistics by ascending horizon.
constexpr int kSummaryColumns = engine::kNumQuantiles + 3 + engine::kNumHorizons;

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

constexpr std::array<int, kSummaryColumns> kFileEntries = file_entries();
static_assert(std::size(kSummaryLabels) == 3 + kSummaryColumns);

// Each window's heading before its printout; its summary, its row of the
// window file and its console line once its p-values are known.
class WindowSink final : public engine::SampleSink {
 public:
  WindowSink(const RunParameters& p, EngineContext& context, WindowPvalueStore& store)
      : p_(p), context_(context), store_(store) {}

  void begin(int index) override {
    static const Layout kHeading(R"~(/, /, /, "Using data for window number ", I5, " observations  (", I5, ",", I5, "):")~");
    const int iw = index + 1;
    context_.report.write(kHeading, {iw, iw, iw + p_.lengthwindow - 1});
  }

  void end(int index, const engine::SplitTestResult& result) override {
    static const Layout kFinished(R"(" Finished working on window  #", I5)");
    const int iw = index + 1;
    write_summary(context_.report, result, p_.numsim, p_.taumin, p_.taumax);
    store_.add(iw, iw, iw + p_.lengthwindow - 1, result, p_.taumin, p_.taumax);
    context_.console.write(kFinished, {iw});
  }

 private:
  const RunParameters& p_;
  EngineContext& context_;
  WindowPvalueStore& store_;
};

std::unique_ptr<std::FILE, int (*)(std::FILE*)> open_output(const char* name) {
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr) {
    throw InputError(std::string(name) + ": cannot be written: " + std::strerror(errno));
  }
  return {f, std::fclose};
}

}  // namespace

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

void WindowPvalueStore::add(std::int32_t window, std::int32_t start, std::int32_t end,
                            const engine::SplitTestResult& result, int taumin, int taumax) {
  Row row{window, start, end, {}};
  row.pvalues.reserve(kFileEntries.size() + static_cast<std::size_t>(taumax - taumin + 1));
  for (int entry : kFileEntries) row.pvalues.push_back(result.pval[entry]);
  for (int tau = taumin; tau <= taumax; ++tau) row.pvalues.push_back(result.pval[engine::split_entry(tau)]);
  rows_.push_back(std::move(row));
}

void write_window_file(const WindowPvalueStore& store, int taumin, int taumax) {
  static const Layout kHeader(R"(32(A14, " , "), 132(A14, I4, " , "))");
  static const Layout kRow(R"(I5, ",", I5, ",", I5, ",", 129(F20.8, " , "))");
  auto file = open_output(kWindowFileName);
  report::RecordWriter out = report::RecordWriter::file(file.get());
  std::vector<Value> values(std::begin(kSummaryLabels), std::end(kSummaryLabels));
  for (int tau = taumin; tau <= taumax; ++tau) {
    values.emplace_back(std::string_view("    tau equals"));
    values.emplace_back(tau);
  }
  out.write(kHeader, values);
  for (const WindowPvalueStore::Row& row : store.rows()) {
    values.assign({row.window, row.start, row.end});
    values.insert(values.end(), row.pvalues.begin(), row.pvalues.end());
    out.write(kRow, values);
  }
}

void run_rolling_windows(InputFile& parameters, RunParameters& p, const SampleData& data,
                         EngineContext& context) {
  read_lengthwindow(parameters, context.report, p);
  set_window_split_points(context.report, p);
  const int numwindow = p.n - p.lengthwindow + 1;
  std::vector<engine::SampleTest> windows;
  windows.reserve(static_cast<std::size_t>(numwindow));
  for (int iw = 1; iw <= numwindow; ++iw) {
    windows.push_back({make_design(data, p, iw, p.lengthwindow), make_settings(p)});
  }
  WindowPvalueStore store;
  WindowSink sink(p, context, store);
  context.runner.run(windows, context.generators, context.report, context.console, sink);
  context.report.write(Layout(R"(/, "Tests were done on ", I4, " windows of ", "length ", I4, ".")"),
                       {numwindow, p.lengthwindow});
  write_window_file(store, p.taumin, p.taumax);
}

}  // namespace driver
