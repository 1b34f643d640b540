// quorvantelis-plot end to end: the files it reads and writes, its exit statuses and one-line messages.
#include "plot/plot_program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "files/folder_lock.h"
#include "files/periods_file.h"
#include "files/results_table.h"
#include "plot/plot_options.h"

namespace plot {
namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test runs in a folder of its own, holding a results file of two
// windows of 3 periods in a sample of 4.
class PlotProgram : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "/plot_program_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(folder_);
    std::string text = files::kResultsHeader;
    for (const int window : {0, 1, 2}) {
      const int first = window == 0 ? 1 : window, last = window == 0 ? 4 : window + 2;
      for (const char* statistic : {"usual_F", "F_tau_mean", "F_tau_q50", "MSE_F_40"}) {
        text += files::result_row_text({window, first, last, statistic, 1.5f, 0.25f, std::nullopt, ""});
      }
    }
    std::ofstream(files::kResultsFileName, std::ios::binary) << text;
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  // Runs the program; its standard output and error are kept.
  int run(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = run_plot(args, out, err);
    out_ = read_all(out);
    err_ = read_all(err);
    return status;
  }

  // Runs the program itself in the folder, after the shell commands
  // `limits`; its standard output and error are kept, outside the folder.
  int run_program(const std::string& limits) {
    const std::string out = folder_.string() + ".stdout", err = folder_.string() + ".stderr";
    const std::string command =
        "(" + limits + "; exec '" QUORVANTELIS_PLOT_EXE "' >'" + out + "' 2>'" + err + "')";
    const int status = std::system(command.c_str());
    out_ = contents(out);
    err_ = contents(err);
    fs::remove(out);
    fs::remove(err);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Every file in the folder with its contents.
  static std::map<std::string, std::string> folder_contents() {
    std::map<std::string, std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
      found[entry.path().filename().string()] = contents(entry.path().string());
    }
    return found;
  }

  static std::string read_all(std::FILE* f) {
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(f);
    return text;
  }

  fs::path folder_, previous_;
  std::string out_, err_;
};

TEST_F(PlotProgram, DrawsTheDefaultFilesWithTheirDateLabels) {
  EXPECT_EQ(run({}), kPlotDone);
  EXPECT_EQ(err_, "");
  const std::string plain = contents("quorvantelis_pvalues.svg");
  EXPECT_NE(plain.find(">3</text>"), std::string::npos);
  files::write_periods(files::kPeriodsFileName, {"2001", "2002", "2003", "2004"});
  EXPECT_EQ(run({"--out", "dated.svg"}), kPlotDone);
  const std::string dated = contents("dated.svg");
  EXPECT_NE(dated.find(">2003</text>"), std::string::npos);
  EXPECT_NE(dated.find(">2004</text>"), std::string::npos);
}

TEST_F(PlotProgram, LegendTellsWhereAndWhyTheLineHasGaps) {
  // Six windows of 3 periods; the usual F is aliased in windows 3 and 4 and
  // rank-deficient in window 6, so its line runs over windows 1 and 2 and
  // window 5 is a dot alone.
  std::ofstream("noted.csv") << "window,first,last,statistic,value,p_bootstrap,p_theory,note\n"
                                "0,1,8,usual_F,NaN,NaN,NaN,aliased: law\n"
                                "0,1,8,splits_formed,3,NaN,,\n"
                                "1,1,3,usual_F,2.5,0.1,0.2,\n"
                                "2,2,4,usual_F,2.5,0.3,0.2,\n"
                                "3,3,5,usual_F,NaN,NaN,NaN,aliased: law\n"
                                "4,4,6,usual_F,NaN,NaN,NaN,aliased: law\n"
                                "5,5,7,usual_F,2.5,0.5,0.2,\n"
                                "6,6,8,usual_F,NaN,NaN,NaN,rank-deficient part\n";
  EXPECT_EQ(run({"--results", "noted.csv", "--statistics", "usual_F"}), kPlotDone);
  EXPECT_EQ(err_, "");
  const std::string svg = contents("quorvantelis_pvalues.svg");
  const std::size_t start = svg.find("<desc>usual_F: bootstrap p-value by window");
  ASSERT_NE(start, std::string::npos);
  const std::string line = svg.substr(start, svg.find("</g>", start) - start);
  EXPECT_EQ(line.find("<polyline"), line.rfind("<polyline"));  // one run of windows 1 and 2
  EXPECT_EQ(line.find("<circle"), line.rfind("<circle"));      // window 5 alone
  EXPECT_NE(line.find("<circle"), std::string::npos);
  EXPECT_NE(svg.find(">no value in 2 windows: aliased: law</text>"), std::string::npos);
  EXPECT_NE(svg.find(">no value in 1 window: rank-deficient part</text>"), std::string::npos);
  EXPECT_NE(svg.find(">no value in the full sample: aliased: law</text>"), std::string::npos);
  EXPECT_LT(svg.find("2 windows: aliased"), svg.find("1 window: rank-deficient"));
}

TEST_F(PlotProgram, HelpAndVersionTouchNoFile) {
  EXPECT_EQ(run({"--help"}), kPlotDone);
  EXPECT_TRUE(out_.starts_with("usage: quorvantelis-plot "));
  EXPECT_EQ(run({"--version", "--results", "none.csv"}), kPlotDone);
  EXPECT_EQ(out_, std::string("quorvantelis-plot ") + QUORVANTELIS_VERSION + "\n");
  EXPECT_EQ(err_, "");
  EXPECT_FALSE(fs::exists("quorvantelis_pvalues.svg"));
}

TEST_F(PlotProgram, FailuresAreOneLineWithTheirStatus) {
  std::ofstream("bad.csv") << files::kResultsHeader << "1,1,3,usual_F,1.5,0.25\n";
  std::ofstream("bad_periods.csv") << "period,label\n1,2001\n3,2003\n";
  std::ofstream("bad_p.csv") << files::kResultsHeader << "1,1,3,usual_F,1.5,1e30,,\n";
  fs::create_directory("folder");
  const fs::path outside = folder_.string() + "-none.svg";
  fs::create_symlink(outside, "elsewhere.svg");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"--results", "none.csv"}, kPlotInputError, "none.csv: cannot be opened: No such file or directory"},
      {{"--results", "bad.csv"}, kPlotInputError, "bad.csv: line 2: 6 fields, not 8"},
      {{"--periods", "none.csv"}, kPlotInputError, "none.csv: cannot be opened: No such file or directory"},
      {{"--periods", "bad_periods.csv"}, kPlotInputError, "bad_periods.csv: line 3: period '3' where period 2 belongs"},
      {{"--results", "bad_p.csv", "--statistics", "usual_F"}, kPlotInputError,
       "bad_p.csv: window 1, usual_F: bootstrap p-value 1e+30 is not between 0 and 1"},
      {{"--statistics", "usual_F,F_tau_q99"}, kPlotInputError,
       "unknown statistic 'F_tau_q99': quorvantelis_results.csv holds usual_F, F_tau_mean, F_tau_q50, MSE_F_40"},
      {{"--statistics", "splits_formed"}, kPlotInputError,
       "splits_formed has no p-value to draw: it counts the split points where F(tau) is formed"},
      {{"--colour"}, kPlotInputError, "unknown argument '--colour' (see quorvantelis-plot --help)"},
      {{"--out", "folder"}, kPlotOutputError, "folder: cannot be written: Is a directory"},
      {{"--out", "elsewhere.svg"}, kPlotOutputError,
       "elsewhere.svg: cannot be written: it is a symbolic link"},
      {{"--out", "no/chart.svg"}, kPlotOutputError, "no/chart.svg: cannot be written: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(run(c.args), c.status);
    EXPECT_EQ(err_, "quorvantelis-plot: " + c.message + "\n");
    EXPECT_EQ(out_, "");
  }
  EXPECT_FALSE(fs::exists("quorvantelis_pvalues.svg"));
  EXPECT_FALSE(fs::exists(outside));
}

// --out naming an input, however spelt or linked, is refused before the
// input is touched.
TEST_F(PlotProgram, RefusesAnOutThatIsOneOfItsInputs) {
  files::write_periods(files::kPeriodsFileName, {"2001", "2002", "2003", "2004"});
  fs::create_hard_link(files::kResultsFileName, "hard_link.csv");
  fs::create_symlink(files::kResultsFileName, "symbolic_link.csv");
  fs::create_directory("sub");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--out", "quorvantelis_results.csv"}, "quorvantelis_results.csv: is the results table"},
      {{"--out", "./quorvantelis_results.csv"}, "./quorvantelis_results.csv: is the results table"},
      {{"--out", "sub/../quorvantelis_results.csv"},
       "sub/../quorvantelis_results.csv: is the results table"},
      {{"--out", "hard_link.csv"}, "hard_link.csv: is the results table"},
      {{"--out", "symbolic_link.csv"}, "symbolic_link.csv: is the results table"},
      {{"--results", "hard_link.csv", "--out", "quorvantelis_results.csv"},
       "quorvantelis_results.csv: is the results table"},
      {{"--out", "quorvantelis_periods.csv"}, "quorvantelis_periods.csv: is the periods file"},
      {{"--periods", "./quorvantelis_periods.csv", "--out", "quorvantelis_periods.csv"},
       "quorvantelis_periods.csv: is the periods file"},
  };
  const std::map<std::string, std::string> before = folder_contents();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(run(c.args), kPlotInputError);
    EXPECT_EQ(err_, "quorvantelis-plot: " + c.message + "; give --out another file\n");
    EXPECT_EQ(folder_contents(), before);
  }
}

// While a run holds the folder the chart goes into, the program stops at
// once with a line naming the folder and that run's process, and writes
// nothing; the lock goes with the run.
TEST_F(PlotProgram, StopsWhileARunHoldsTheFolder) {
  fs::create_directory("sub");
  const struct {
    std::vector<std::string> args;
    std::string folder;
    std::string shown;
  } cases[] = {
      {{}, ".", "the working folder"},
      {{"--out", "sub/chart.svg"}, "sub", "sub"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    {
      const files::FolderLock run_lock(c.folder);
      EXPECT_EQ(run(c.args), kPlotInputError);
      EXPECT_EQ(err_, "quorvantelis-plot: " + c.shown + ": in use by another run (process " +
                          std::to_string(getpid()) +
                          "); wait for it to end, or run in another folder\n");
      EXPECT_FALSE(fs::exists("quorvantelis_pvalues.svg"));
      EXPECT_FALSE(fs::exists("sub/chart.svg"));
    }
    EXPECT_EQ(run(c.args), kPlotDone) << err_;
    fs::remove("quorvantelis_pvalues.svg");
    fs::remove("sub/chart.svg");
  }
}

// A results table older than the report beside it is not the report's: a
// run stopped early may have left it. Only a later report refuses it, and
// only the one in the table's own folder.
TEST_F(PlotProgram, RefusesATableOlderThanItsReport) {
  fs::create_directory("run");
  fs::copy_file(files::kResultsFileName, "run/quorvantelis_results.csv");
  const auto table_time = fs::last_write_time(files::kResultsFileName);
  fs::last_write_time("run/quorvantelis_results.csv", table_time);
  const auto later = table_time + std::chrono::seconds(2);
  const auto earlier = table_time - std::chrono::seconds(2);
  const struct {
    const char* report;  // the report to write, "" for none
    fs::file_time_type time;
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {"quorvantelis.out", later, {}, kPlotInputError,
       "quorvantelis_results.csv: older than the report beside it, quorvantelis.out (a stopped run "
       "may have left it); run quorvantelis again\n"},
      {"run/quorvantelis.out", later, {"--results", "run/quorvantelis_results.csv"},
       kPlotInputError,
       "run/quorvantelis_results.csv: older than the report beside it, run/quorvantelis.out (a "
       "stopped run may have left it); run quorvantelis again\n"},
      {"quorvantelis.out", table_time, {}, kPlotDone, ""},
      {"quorvantelis.out", earlier, {}, kPlotDone, ""},
      {"quorvantelis.out", later, {"--results", "run/quorvantelis_results.csv"}, kPlotDone, ""},
      {"", later, {}, kPlotDone, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.report) + (c.args.empty() ? "" : " " + c.args.back()));
    fs::remove("quorvantelis.out");
    fs::remove("run/quorvantelis.out");
    if (*c.report != '\0') {
      std::ofstream(c.report) << "a report\n";
      fs::last_write_time(c.report, c.time);
    }
    fs::remove("quorvantelis_pvalues.svg");
    EXPECT_EQ(run(c.args), c.status);
    EXPECT_EQ(err_, c.message.empty() ? "" : "quorvantelis-plot: " + c.message);
    EXPECT_EQ(fs::exists("quorvantelis_pvalues.svg"), c.status == kPlotDone);
  }
}

// A table of extreme numbers, as a hostile hand may write it: windows ending
// at the largest period there is, statistics of Inf and 1e38, p-values as
// small as a float goes. The chart is drawn at once (a CPU limit stops a
// program that walks the axis period by period), its axis has a few evenly
// spaced ticks from the first window's end to the last, and no attribute
// holds a number that is not finite.
TEST_F(PlotProgram, TableOfExtremeNumbersGivesASaneChartAtOnce) {
  constexpr int kFirstEnd = 2147483600;
  const float values[] = {INFINITY, 1e38f, -INFINITY, 3e38f};
  const float p_values[] = {1e-45f, 0, 1, NAN};
  const char* statistics[] = {"usual_F", "F_tau_mean", "F_tau_q50", "MSE_F_40"};
  std::string text = files::kResultsHeader;
  for (int window = 0; window <= INT_MAX - kFirstEnd + 1; ++window) {
    const int last = window == 0 ? INT_MAX : kFirstEnd + window - 1;
    for (int s = 0; s < 4; ++s) {
      const int first = window == 0 ? 1 : last - 9;
      text += files::result_row_text({window, first, last, statistics[s], values[s],
                                      p_values[(s + window) % 4], std::nullopt, ""});
    }
  }
  std::ofstream(files::kResultsFileName, std::ios::binary) << text;
  ASSERT_EQ(run_program("ulimit -t 20"), kPlotDone);
  EXPECT_EQ(err_, "");
  const std::string svg = contents(kChartFileName);
  std::vector<long long> ticks;
  const std::regex tick("font-size=\"14\" text-anchor=\"middle\" fill=\"#000000\">([0-9]+)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tick); it != std::sregex_iterator();
       ++it) {
    ticks.push_back(std::stoll((*it)[1]));
  }
  ASSERT_GE(ticks.size(), 2u);
  EXPECT_LE(ticks.size(), 10u);
  EXPECT_EQ(ticks.front(), kFirstEnd);
  const long long step = ticks[1] - ticks[0];
  for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], step) << i;
  EXPECT_GT(ticks.back() + step, INT_MAX);
  EXPECT_FALSE(std::regex_search(svg, std::regex("=\"[^\"]*(inf|nan)", std::regex::icase)));
}

// A file-size limit fails the chart's write: one line naming it, status 3,
// and no chart cut short: an earlier chart stays whole, and nothing is left
// aside.
TEST_F(PlotProgram, FileSizeLimitEndsWithALineAndLeavesNoCutChart) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over an earlier chart" : "without one");
    if (earlier) std::ofstream(kChartFileName) << "the earlier chart\n";
    const std::map<std::string, std::string> before = folder_contents();
    EXPECT_EQ(run_program("ulimit -f 1"), kPlotOutputError);
    EXPECT_EQ(err_, "quorvantelis-plot: quorvantelis_pvalues.svg: cannot be written: File too large\n");
    EXPECT_EQ(out_, "");
    EXPECT_EQ(folder_contents(), before);
  }
  EXPECT_EQ(run_program("ulimit -f unlimited"), kPlotDone);
  EXPECT_EQ(err_, "");
  EXPECT_TRUE(contents(kChartFileName).starts_with("<?xml"));
}

}  // namespace
}  // namespace plot
