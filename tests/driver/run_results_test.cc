// The results table of a run gives back every number of the report's summaries, in the run's
// precision.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "files/results_table.h"
#include "report/record_writer.h"
#include "run_support.h"

namespace {

using namespace run_support;

// The lines of each summary block of the report: block 0 is the full
// sample's, block iw window iw's.
std::vector<std::set<std::string>> summary_blocks(const std::string& report) {
  std::vector<std::set<std::string>> blocks;
  bool in_summary = false;
  for (const std::string& line : lines_of(report)) {
    if (line.starts_with("Using ") && line.find(" simulations, all generated using") != std::string::npos) {
      blocks.emplace_back();
      in_summary = true;
    } else if (line.starts_with("Using data for window") || line.starts_with("Tests were done")) {
      in_summary = false;
    }
    if (in_summary) blocks.back().insert(line);
  }
  return blocks;
}

std::string format(const char* layout, std::initializer_list<report::Value> values) {
  std::string line = report::format_records(report::Layout(layout), values, "\n");
  line.pop_back();
  return line;
}

// A value of the table as pandas or R reads it, a double, rounded to single
// as the report holds it.
float as_read(float value) { return static_cast<float>(std::strtod(files::shortest_text(value).c_str(), nullptr)); }

const char* const kOrderLabels[] = {
    "     min    ", "      5%    ", "     10%    ", "     15%    ", "     20%    ", "     25%    ",
    "     30%    ", "     35%    ", "     40%    ", "     45%    ", "   median   ", "     55%    ",
    "     60%    ", "     65%    ", "     70%    ", "     75%    ", "     80%    ", "     85%    ",
    "     90%    ", "     95%    ", "     max    "};

// A number of the table as the report holds it.
using AsReported = std::function<report::Value(double)>;

// A single-precision run's numbers, read as pandas or R read them.
const AsReported kSingleAsRead = [](double v) { return as_read(static_cast<float>(v)); };
// A double-precision run's numbers, as the table reads back.
const AsReported kDoubleAsRead = [](double v) { return v; };

// The report's line for a row of the table.
std::string report_line(const files::ResultRow& row, const AsReported& as_reported) {
  const report::Value value = as_reported(row.value);
  const report::Value p = as_reported(row.p_bootstrap);
  const std::string& s = row.statistic;
  if (s == "usual_F") {
    return format(R"~("usual F test", F15.8, F10.4, "    (using F dist theory: ", F10.4, ")")~",
                  {value, p, as_reported(*row.p_theory)});
  }
  if (s == "F_tau_mean") return format(R"("    mean    ", F15.8, F10.4)", {value, p});
  if (s == "F_tau_min") return format("A, F15.8, F10.4", {std::string_view(kOrderLabels[0]), value, p});
  if (s == "F_tau_max") return format("A, F15.8, F10.4", {std::string_view(kOrderLabels[20]), value, p});
  if (s.starts_with("F_tau_q")) {
    const int j = std::stoi(s.substr(7)) / 5;
    return format("A, F15.8, F10.4", {std::string_view(kOrderLabels[j]), value, p});
  }
  if (s.starts_with("MSE_F_")) {
    char label[64];
    std::snprintf(label, sizeof label, "McCracken MSE-F (%3d postsample periods) =", std::stoi(s.substr(6)));
    return format("A, F15.8, F10.4", {std::string_view(label), value, p});
  }
  return format("3X, I5, 4X, F15.8, F10.4", {std::stoi(s.substr(6)), value, p});
}

// Runs `p` with `arguments` and finds every row of its results table, read
// in `precision`, in the report's summary of its sample.
void expect_table_gives_back_the_summaries(const Params& p, const std::string& arguments,
                                           numeric::Precision precision,
                                           const AsReported& as_reported) {
  RunFolder folder(p);
  const Outcome o = folder.run(arguments);
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::set<std::string>> blocks = summary_blocks(o.report);
  files::InputFile file((folder / files::kResultsFileName).string());
  const std::vector<files::ResultRow> rows = files::read_results(file, precision);
  const int windows = p.lengthwindow > p.n ? 0 : p.n - p.lengthwindow + 1;
  ASSERT_EQ(blocks.size(), static_cast<std::size_t>(windows + 1));
  std::vector<int> per_block(blocks.size(), 0);
  for (const files::ResultRow& row : rows) {
    ASSERT_GE(row.window, 0);
    ASSERT_LT(row.window, static_cast<int>(blocks.size()));
    EXPECT_EQ(row.first, row.window == 0 ? 1 : row.window);
    EXPECT_EQ(row.last, row.window == 0 ? p.n : row.window + p.lengthwindow - 1);
    EXPECT_EQ(row.p_theory.has_value(), row.statistic == "usual_F") << row.statistic;
    const std::string line = report_line(row, as_reported);
    EXPECT_EQ(blocks[static_cast<std::size_t>(row.window)].count(line), 1u)
        << "window " << row.window << ": " << line;
    ++per_block[static_cast<std::size_t>(row.window)];
  }
  // A row for the usual F, the mean, 21 order statistics, five MSE-F and
  // each split point (taumin = numreg + mindf = 8).
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const int length = b == 0 ? p.n : p.lengthwindow;
    EXPECT_EQ(per_block[b], 28 + (length - 8) - 8 + 1) << "block " << b;
  }
}

const Params kCases[] = {Params{.n = 60, .numsim = 40, .lengthwindow = 45},
                         Params{.n = 40, .numsim = 30, .iwild = 1, .lengthwindow = 999}};

TEST(ResultsTable, GivesBackEveryNumberOfTheReportsSummaries) {
  for (const Params& p : kCases) {
    SCOPED_TRACE(p.lengthwindow);
    expect_table_gives_back_the_summaries(p, "", numeric::Precision::kSingle, kSingleAsRead);
  }
}

// Read as doubles, a double-precision run's numbers are the report's exact
// values: the report's fields of them, not of their floats.
TEST(ResultsTable, OfADoublePrecisionRunGivesBackTheReportsExactValues) {
  for (const Params& p : kCases) {
    SCOPED_TRACE(p.lengthwindow);
    expect_table_gives_back_the_summaries(p, "--precision double", numeric::Precision::kDouble,
                                          kDoubleAsRead);
  }
}

}  // namespace
