// End-to-end runs of the program: exit status, report, window file and console.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_support.h"

namespace {

using namespace run_support;

// The report must open with the parameter echo and the split-point interval, in the exact layout.
// Two parameter sets cover each other: numlag and numcause are both 1 in the first, so swapped
// lines would go unseen there, but they are 2 and 3 in the second.
TEST(Run, WritesHeaderEchoAndSplitPoints) {
  struct Case {
    Params params;
    std::string data;
    std::string expected;
  };
  // The expected interval runs from numreg + mindf to n - numreg - mindf, where numreg is
  // numvarreadin + numlag. The first case has 3 + 6 = 9 and 41 - 9 = 32, so 24 splits; the second
  // has 6 + 0 = 6 and 40 - 6 = 34, so 29. A lengthwindow of 999 exceeds n, which keeps windows out
  // of both runs.
  const Case cases[] = {
      {Params{.n = 41, .numsim = 73, .numsimprint = 7, .numdataprint = -3, .iwild = 1, .mindf = 6,
              .iseed = 4321, .ilagdep = 0, .lengthwindow = 999},
       default_data(),
       "Version  5- 4-2016\r\n" + kStartedLine + "\r\n" + kDateLine + "\r\n"
       "\r\n"
       "\r\n"
       "sample length                         =    41\r\n"
       "number of explanatory variables       =     2\r\n"
       "number of lagged dependent variables  =     1\r\n"
       "number of putative causing variables  =     1\r\n"
       "number of simulations used            =    73\r\n"
       "number of simulations printed         =     7\r\n"
       "number of sample data printed         =    -3\r\n"
       "wild (1) vs ordinary (0) bootstrap    =     1\r\n"
       "minimum number of dfs in either model =     6\r\n"
       "seed for unit normal generator        =  4321\r\n"
       "parameter ilagdep                     =     0\r\n"
       "     --> Bootstrap used generating lagged dependent variables in generated samples.\r\n"
       "\r\n"
       "   -->  tau is in interval [    9 ,    32] \r\n"
       "   -->  number of sample splits is    24\r\n"
       "           (number of splits is even)\r\n"
       "\r\n"
       "\r\n"
       "\r\n"
       "Using data read in (after skipping     0 observations:\r\n"},
      {Params{.n = 40, .numvarreadin = 4, .numlag = 2, .numcause = 3, .numsim = 8, .mindf = 0,
              .iseed = 99999, .lengthwindow = 999},
       sample_data(40, 2, 3),
       "Version  5- 4-2016\r\n" + kStartedLine + "\r\n" + kDateLine + "\r\n"
       "\r\n"
       "\r\n"
       "sample length                         =    40\r\n"
       "number of explanatory variables       =     4\r\n"
       "number of lagged dependent variables  =     2\r\n"
       "number of putative causing variables  =     3\r\n"
       "number of simulations used            =     8\r\n"
       "number of simulations printed         =     0\r\n"
       "number of sample data printed         =     0\r\n"
       "wild (1) vs ordinary (0) bootstrap    =     0\r\n"
       "minimum number of dfs in either model =     0\r\n"
       "seed for unit normal generator        = 99999\r\n"
       "parameter ilagdep                     =     1\r\n" +
           kStartingData + "\r\n"
       "\r\n"
       "   -->  tau is in interval [    6 ,    34] \r\n"
       "   -->  number of sample splits is    29\r\n"
       "           (number of splits is odd)\r\n"
       "\r\n"
       "\r\n"
       "\r\n"
       "Using data read in (after skipping     0 observations:\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.params.n));
    // The clock is sampled on both sides of the run, because the minute or the day may turn while
    // the program works. The report's start must then equal one of the two samples.
    const std::string date_before = local_clock("%m/%d/%Y");
    const std::string time_before = local_clock("%H%M");
    const Outcome o = run(c.params, c.data);
    const std::string date_after = local_clock("%m/%d/%Y");
    const std::string time_after = local_clock("%H%M");
    EXPECT_EQ(o.status, 0) << o.err;
    // Only the opening of the report is compared, with its times masked; what follows depends on
    // the data. The mask replaces a time or date only when its digits are in range, so a malformed
    // one also fails here.
    EXPECT_EQ(mask_clock(o.report).substr(0, c.expected.size()), c.expected);

    const std::vector<std::string> lines = lines_of(o.report);
    ASSERT_GE(lines.size(), 3u);
    // Skipping past ") " jumps over the literal (HHMM:SS:hh) to the digits, and the four
    // characters taken are hours and minutes, the same form as the "%H%M" samples.
    const std::string time = lines[1].substr(lines[1].find(") ") + 2, 4);
    EXPECT_TRUE(time == time_before || time == time_after) << lines[1];
    const std::string date = lines[2].substr(lines[2].find(") ") + 2);
    EXPECT_TRUE(date == date_before || date == date_after) << lines[2];
  }
}

// Turns a case's label into the test name suffix. GoogleTest accepts only letters, digits and
// underscores there and needs each name to be unique within its suite, so labels must keep to
// that.
template <typename Case>
std::string case_label(const testing::TestParamInfo<Case>& param) {
  return param.param.label;
}

// One run that ends early or without windows. A status of 1 is a stop by a check on the
// parameters, 2 an input error and 0 a finished run; which of these applies decides how standard
// error is judged.
struct StopCase {
  std::string label;
  Params params;
  std::vector<std::string> tail;  // the last lines of the report
  // With status 2 the test leaves standard error unexamined, so such a case needs no reason.
  int status;
  // After "quorvantelis: quorvantelis.inp: ", the line on standard error of
  // a stop by a check; nothing for a finished run or an input error.
  std::string reason = "";
};

// GoogleTest finds this through the argument's type and prints the label in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.label; }

class RunStops : public testing::TestWithParam<StopCase> {};

// Compares exactly as many closing lines as the case lists, so a tail also proves that nothing was
// printed after it. The window file must be absent and standard output empty even for the case
// that finishes with status 0, because no window was worked on.
TEST_P(RunStops, EndsWithItsLinesAndNoRunEnd) {
  const StopCase& c = GetParam();
  const Outcome o = run(c.params);
  EXPECT_EQ(o.status, c.status) << o.err;
  EXPECT_EQ(last_lines(o.report, c.tail.size()), c.tail);
  EXPECT_FALSE(has_line_starting(o.report, "Run Ended at"));
  EXPECT_EQ(o.window, kMissing);
  EXPECT_EQ(o.out, "");
  if (c.status != 2) {
    // An empty reason demands an empty standard error, which holds the finished run to silence;
    // otherwise the whole text must be the prefix, the reason and one line end.
    EXPECT_EQ(o.err, c.reason.empty() ? "" : "quorvantelis: quorvantelis.inp: " + c.reason + "\n");
  }
}

// Starting a tail with this line ties the starting-data line to the end of the echo, so an
// additional line between them would be noticed.
const std::string kIlagdepOne = "parameter ilagdep                     =     1";

// The tails show where each check acts. Values such as numsim, numcause, iwild and iseed stop the
// echo right after their own line, the checks on n and numlag follow the whole echo, and
// lengthwindow is judged only after the full-sample summary. With n 4001 and numlag -1 together, n
// is reported, so the order of the checks is fixed too. The limit on numreg is pinned from both
// sides: 39 + 1 = 40 is refused, while 38 + 1 = 39 passes and fails later on the data file, hence
// its status 2.
INSTANTIATE_TEST_SUITE_P(
    Checks, RunStops,
    testing::Values(
        StopCase{"iwild_2", Params{.iwild = 2},
                 {"number of sample data printed         =     0",
                  "wild (1) vs ordinary (0) bootstrap    =     2"},
                 1, "line 8: iwild must be 0 or 1, not 2"},
        StopCase{"iwild_negative", Params{.iwild = -1},
                 {"number of sample data printed         =     0",
                  "wild (1) vs ordinary (0) bootstrap    =    -1"},
                 1, "line 8: iwild must be 0 or 1, not -1"},
        StopCase{"iseed_0", Params{.iseed = 0},
                 {"minimum number of dfs in either model =     5",
                  "random number generator seed,     0 must be positive integer"},
                 1, "line 10: iseed must be at least 1, not 0"},
        StopCase{"iseed_negative", Params{.iseed = -5},
                 {"minimum number of dfs in either model =     5",
                  "random number generator seed,    -5 must be positive integer"},
                 1, "line 10: iseed must be at least 1, not -5"},
        StopCase{"ilagdep_2", Params{.ilagdep = 2},
                 {"seed for unit normal generator        = 12345",
                  "parameter ilagdep                     =     2",
                  "parameter ilagdep must be either 0 or 1. "},
                 1, "line 11: ilagdep must be 0 or 1, not 2"},
        StopCase{"n_4001", Params{.n = 4001},
                 {"seed for unit normal generator        = 12345", kIlagdepOne, kStartingData, "",
                  " need to increase dimension parameter mw"},
                 1, "line 1: n must be at most 4000, not 4001"},
        StopCase{"n_4001_before_negative_numlag", Params{.n = 4001, .numlag = -1},
                 {kIlagdepOne, kStartingData, "", " need to increase dimension parameter mw"}, 1, "line 1: n must be at most 4000, not 4001"},
        StopCase{"numlag_negative", Params{.numlag = -1},
                 {kIlagdepOne, kStartingData, "", " A negative value of numlag was read in."}, 1, "line 3: numlag must be 0 or more, not -1"},
        StopCase{"numreg_40", Params{.numvarreadin = 39},
                 {kIlagdepOne, kStartingData, "", " need to increase dimension parameter mxlaglim"},
                 1, "line 2: numvarreadin + numlag must be at most 39, not 40 (numvarreadin 39, numlag 1 on line 3)"},
        StopCase{"numreg_39_accepted", Params{.n = 100, .numvarreadin = 38, .mindf = 0},
                 {kStartingData, "", "   -->  tau is in interval [   39 ,    61] ",
                  "   -->  number of sample splits is    23",
                  "           (number of splits is odd)"},
                 2},
        StopCase{"nsplit_0", Params{.n = 41, .mindf = 18},
                 {kStartingData, "", "   -->  tau is in interval [   21 ,    20] ",
                  "   -->  number of sample splits is     0"},
                 1, "line 1: n 41 leaves no split point: tau would run from 21 to 20 (numreg 3, mindf 18 on line 9); n must be at least 2 (numreg + mindf) = 42"},
        StopCase{"nsplit_negative", Params{.mindf = 19},
                 {kStartingData, "", "   -->  tau is in interval [   22 ,    18] ",
                  "   -->  number of sample splits is    -3"},
                 1, "line 1: n 40 leaves no split point: tau would run from 22 to 18 (numreg 3, mindf 19 on line 9); n must be at least 2 (numreg + mindf) = 44"},
        StopCase{"numsim_0", Params{.numsim = 0},
                 {"number of putative causing variables  =     1",
                  "number of simulations used            =     0",
                  " number of simulations must be at least 1"},
                 1, "line 5: numsim must be at least 1, not 0"},
        StopCase{"numcause_0", Params{.numcause = 0},
                 {"number of lagged dependent variables  =     1",
                  "number of putative causing variables  =     0",
                  " number of putative causing variables must be 1 to the number of explanatory "
                  "variables"},
                 1, "line 4: numcause must be 1 to numvarreadin (2 on line 2), not 0"},
        StopCase{"numcause_above_numvarreadin", Params{.numcause = 3},
                 {"number of lagged dependent variables  =     1",
                  "number of putative causing variables  =     3",
                  " number of putative causing variables must be 1 to the number of explanatory "
                  "variables"},
                 1, "line 4: numcause must be 1 to numvarreadin (2 on line 2), not 3"},
        StopCase{"mindf_negative", Params{.mindf = -1},
                 {"wild (1) vs ordinary (0) bootstrap    =     0",
                  "minimum number of dfs in either model =    -1",
                  " minimum number of dfs must not be negative"},
                 1, "line 9: mindf must be 0 or more, not -1"},
        StopCase{"lengthwindow_0", Params{.lengthwindow = 0},
                 {kNoHundredPeriods, "", "", "", "parameter lengthwindow                =     0",
                  "     --> lengthwindow set too small", ""},
                 1, "line 12: lengthwindow must be at least 1, not 0"},
        StopCase{"lengthwindow_negative", Params{.lengthwindow = -30},
                 {kNoHundredPeriods, "", "", "", "parameter lengthwindow                =   -30",
                  "     --> lengthwindow set too small", ""},
                 1, "line 12: lengthwindow must be at least 1, not -30"},
        StopCase{"lengthwindow_above_n", Params{.lengthwindow = 41},
                 {kNoHundredPeriods, "", "", "", "parameter lengthwindow                =    41",
                  "     --> lengthwindow exceeds sample length,",
                  "         so no windowing is done, nor csv file", "         created.", ""},
                 0},
        StopCase{"window_nsplit_0", Params{.lengthwindow = 15},
                 {kNoHundredPeriods, "", "", "", "parameter lengthwindow                =    15",
                  "   -->  tau is in interval [    8 ,     7] for each window",
                  "   -->  number of sample splits is     0 for each window"},
                 1, "line 12: lengthwindow 15 leaves no split point in a window: tau would run from 8 to 7 (numreg 3, mindf 5 on line 9); lengthwindow must be at least 2 (numreg + mindf) = 16"},
        StopCase{"window_nsplit_negative", Params{.lengthwindow = 1},
                 {"parameter lengthwindow                =     1",
                  "   -->  tau is in interval [    8 ,    -7] for each window",
                  "   -->  number of sample splits is   -14 for each window"},
                 1, "line 12: lengthwindow 1 leaves no split point in a window: tau would run from 8 to -7 (numreg 3, mindf 5 on line 9); lengthwindow must be at least 2 (numreg + mindf) = 16"}),
    case_label<StopCase>);

// Only n and numlag vary here; the other records keep their defaults, so numreg is 2 + numlag and
// the interval starts at 7 + numlag.
struct WarningCase {
  int n, numlag;
  std::vector<std::string> tail;
};

// n * numlag of 3000 or more warns and the run goes on to the data file,
// which is missing here.
TEST(Run, WarnsWhenNTimesNumlagReaches3000) {
  // These lines stand between the echo and the split points when the warning is given. They start
  // at the starting-data line so that the number of empty lines around the warning is checked as
  // well.
  const std::vector<std::string> warning = {
      kStartingData,
      "",
      "",
      "",
      "WARNING!",
      "The random number generator (irand) used here to to pick random integers in [1, n] for "
      "use in ",
      "bootstrapping the lagged dependent variable(s) is not suitable for values of n*numlag much",
      " larger than 3000.",
      "",
      ""};
  // Works on a copy, so the shared warning lines stay unchanged for the next case, and puts the
  // case's own split-point lines after them.
  auto with_warning = [&](std::vector<std::string> splits) {
    std::vector<std::string> tail = warning;
    tail.insert(tail.end(), splits.begin(), splits.end());
    return tail;
  };
  // The boundary is met from both sides: 1000 * 3 and 1500 * 2 are exactly 3000 and warn, 999 * 3
  // = 2997 does not. The last pair shows that the product counts and not n alone, as 4000 * 1
  // warns and 4000 * 0 does not. Tails without a warning begin at the ilagdep line, so a warning
  // in between would break the match.
  const WarningCase cases[] = {
      {1000, 3,
       with_warning({"   -->  tau is in interval [   10 ,   990] ",
                     "   -->  number of sample splits is   981",
                     "           (number of splits is odd)"})},
      {999, 3,
       {kIlagdepOne, kStartingData, "", "   -->  tau is in interval [   10 ,   989] ",
        "   -->  number of sample splits is   980", "           (number of splits is even)"}},
      {1500, 2,
       with_warning({"   -->  tau is in interval [    9 ,  1491] ",
                     "   -->  number of sample splits is  1483",
                     "           (number of splits is odd)"})},
      {4000, 1,
       with_warning({"   -->  tau is in interval [    8 ,  3992] ",
                     "   -->  number of sample splits is  3985",
                     "           (number of splits is odd)"})},
      {4000, 0,
       {kIlagdepOne, kStartingData, "", "   -->  tau is in interval [    7 ,  3993] ",
        "   -->  number of sample splits is  3987", "           (number of splits is odd)"}},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.n) + ", numlag = " + std::to_string(c.numlag));
    // Leaving out the data file ends the run with status 2 right after the split points, which
    // makes them the last lines of the report and spares the work of a sample of up to 4000
    // periods.
    const Outcome o = run(records(Params{.n = c.n, .numlag = c.numlag}), std::nullopt);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(last_lines(o.report, c.tail.size()), c.tail);
  }
}

// One run with a missing or malformed input file. An empty optional means the file is not written
// at all, which is different from an empty file.
struct InputErrorCase {
  std::string label;
  std::optional<std::string> parameters, data;
  // Fragments are enough here: the file name and line number are required, while the rest of the
  // wording may change without touching the cases.
  std::vector<std::string> in_message;  // besides the prefix, each must appear
  std::string last_report_line;
};

void PrintTo(const InputErrorCase& c, std::ostream* os) { *os << c.label; }

class RunInputError : public testing::TestWithParam<InputErrorCase> {};

// An input error must give status 2, exactly one line on standard error, and a report that stops
// where reading stopped, without a run end or a window file.
TEST_P(RunInputError, EndsWithOneLineOnStandardError) {
  const InputErrorCase& c = GetParam();
  const Outcome o = run(c.parameters, c.data);
  EXPECT_EQ(o.status, 2);
  EXPECT_TRUE(o.err.starts_with("quorvantelis: ")) << o.err;
  EXPECT_TRUE(o.err.ends_with("\n")) << o.err;
  // The first line end must be the last character, so the message is a single line. On an empty
  // text both sides would be npos and compare equal; the check of the prefix above is what catches
  // that.
  EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
  for (const std::string& part : c.in_message) {
    EXPECT_NE(o.err.find(part), std::string::npos) << "'" << part << "' not in " << o.err;
  }
  // The report is written as the records are read, so its last line tells how far the run had come
  // before the error.
  EXPECT_EQ(last_lines(o.report, 1), std::vector<std::string>{c.last_report_line});
  EXPECT_FALSE(has_line_starting(o.report, "Run Ended at"));
  EXPECT_EQ(o.window, kMissing);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RunInputError,
    testing::Values(
        InputErrorCase{"missing_parameter_file", std::nullopt, default_data(),
                       {"quorvantelis.inp: cannot be opened: No such file or directory"}, ""},
        InputErrorCase{"record_not_an_integer", "   40\n    2\n  x1 \n", default_data(),
                       {"quorvantelis.inp", "line 3"},
                       "number of explanatory variables       =     2"},
        InputErrorCase{"record_with_a_point", records(Params{}).replace(6, 5, "  2.0"),
                       default_data(),
                       {"quorvantelis.inp", "line 2"},
                       "sample length                         =    40"},
        InputErrorCase{"too_few_records", records(Params{}, 5), default_data(),
                       {"quorvantelis.inp", "line 6"},
                       "number of simulations used            =    50"},
        InputErrorCase{"no_record_12", records(Params{}, 11), default_data(),
                       {"quorvantelis.inp", "line 12"}, kNoHundredPeriods},
        InputErrorCase{"missing_data_file", records(Params{}), std::nullopt,
                       {"quorvantelis_data.csv: cannot be opened: No such file or directory"},
                       "           (number of splits is odd)"},
        InputErrorCase{"too_few_data_rows", records(Params{}), sample_data(10),
                       {"quorvantelis_data.csv", "line 12"},
                       "           (number of splits is odd)"}),
    case_label<InputErrorCase>);

// Nothing is created in place of a missing input file, and no message says so.
TEST(Run, MissingInputFilesAreNotCreated) {
  // Without parameters the report holds only its header and two empty lines, since there is
  // nothing to echo yet.
  const Outcome no_parameters = run(std::nullopt, default_data());
  EXPECT_EQ(no_parameters.parameters, kMissing);
  EXPECT_EQ(lines_of(mask_clock(no_parameters.report)),
            (std::vector<std::string>{"Version  5- 4-2016", kStartedLine, kDateLine, "", ""}));
  const Outcome no_data = run(records(Params{}), std::nullopt);
  EXPECT_EQ(no_data.data, kMissing);
  // Loops over pointers so that the two outcomes, with their whole file texts, are not copied.
  for (const Outcome* o : {&no_parameters, &no_data}) {
    EXPECT_EQ(o->err.find("created"), std::string::npos) << o->err;
  }
}

// What the window file's header holds for the split points taumin .. taumax.
std::string window_header(int taumin, int taumax) {
  // Three labels for the integers of a row and 29 for its fixed p-values: 21 order statistics, the
  // mean, two for the usual F and five for MSE-F. Each label is padded to 14 characters, and the
  // padding is part of what is compared. One column per split point follows.
  const char* const labels[] = {
      "  window num  ", "  start obs.  ", "   end obs.   ", "   minimum    ", "quantile 5    ",
      "quantile 10   ", "quantile 15   ", "quantile 20   ", "quantile 25   ", "quantile 30   ",
      "quantile 35   ", "quantile 40   ", "quantile 45   ", "    median    ", "quantile 55   ",
      "quantile 60   ", "quantile 65   ", "quantile 70   ", "quantile 75   ", "quantile 80   ",
      "quantile 85   ", "quantile 90   ", "quantile 95   ", "   maximum    ", "    mean      ",
      "usual F boot  ", "usual F theory", "  MSE-F 5     ", "  MSE-F 10    ", "  MSE-F 20    ",
      "  MSE-F 40    ", "  MSE-F 100   "};
  std::string header;
  // The separator also follows the last column, so the header ends in " , " just as the rows do.
  for (const char* label : labels) header += std::string(label) + " , ";
  for (int tau = taumin; tau <= taumax; ++tau) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "    tau equals%4d , ", tau);
    header += entry;
  }
  return header;
}

// A p-value in F20.8 followed by its separator.
const std::string kPvalueField = R"(( {10}[01]\.\d{8}| {17}NaN) , )";

// The three integers of a row are joined by bare commas, unlike the " , " after the p-values. This
// gives 18 characters for values of up to five digits, and callers cut the row at this length
// before they split the rest.
std::string row_start(int iw, int start, int end) {
  char text[32];
  std::snprintf(text, sizeof text, "%5d,%5d,%5d,", iw, start, end);
  return text;
}

// One summary block as the report shows it, its columns as text: the
// statistics and the p-values, both in the column order of the window file
// (order statistics, mean, usual F, MSE-F by ascending horizon, split points).
struct SummaryColumns {
  // pvalues holds one entry more than stats, because the usual F has one statistic but both a
  // bootstrap and a theoretical p-value. The two vectors therefore do not line up by index after
  // that entry.
  std::vector<std::string> stats, pvalues;
};

// Reads a block by fixed offsets from its "Using ..." line. The split-point lines come first in
// the report but are taken last, because the window file has them at the end of a row. The caller
// must pass the right nsplit, since everything below those lines is located through it.
SummaryColumns summary_columns(const std::vector<std::string>& lines, std::size_t using_line,
                               int nsplit) {
  SummaryColumns s;
  // Takes a 15-character statistic and the 10-character p-value right behind it. A wrong label is
  // reported without stopping, so one shifted line shows up as several failures; at() throws when
  // the report is too short instead of reading past its end.
  auto take = [&](std::size_t i, const std::string& label, std::size_t stat_at) {
    EXPECT_TRUE(lines.at(i).starts_with(label)) << "line " << i << ": " << lines.at(i);
    s.stats.push_back(lines.at(i).substr(stat_at, 15));
    s.pvalues.push_back(lines.at(i).substr(stat_at + 15, 10));
  };
  // With 15 split points their lines are at offsets 4 to 18 from the start of the block and the
  // minimum is at 4 + 15 + 3 = 22.
  const std::size_t first_tau = using_line + 4;
  const std::size_t first_quantile = first_tau + static_cast<std::size_t>(nsplit) + 3;
  const char* const quantiles[] = {"     min    ", "      5%    ", "     10%    ", "     15%    ",
                                   "     20%    ", "     25%    ", "     30%    ", "     35%    ",
                                   "     40%    ", "     45%    ", "   median   ", "     55%    ",
                                   "     60%    ", "     65%    ", "     70%    ", "     75%    ",
                                   "     80%    ", "     85%    ", "     90%    ", "     95%    ",
                                   "     max    "};
  for (std::size_t j = 0; j < 21; ++j) take(first_quantile + j, quantiles[j], 12);
  // 21 order statistics and one line between them and the mean make the step of 22.
  const std::size_t mean = first_quantile + 22;
  take(mean, "    mean    ", 12);
  take(mean + 2, "usual F test", 12);
  // The theoretical p-value is further right on the usual F line. It must be added directly after
  // the bootstrap one, which take() has just pushed, to match the order of the two columns in the
  // window file.
  s.pvalues.push_back(lines.at(mean + 2).substr(63, 10));
  const char* const horizons[] = {"  5", " 10", " 20", " 40", "100"};
  // The label is 42 characters long with the horizon padded to three, so the statistic begins
  // directly behind the equals sign.
  for (std::size_t j = 0; j < 5; ++j) {
    const std::string label =
        std::string("McCracken MSE-F (") + horizons[j] + " postsample periods) =";
    take(mean + 5 + j, label, 42);
  }
  // Only the indentation is checked as a label here; CompleteRunWithWindows compares the tau
  // values themselves.
  for (int k = 0; k < nsplit; ++k) take(first_tau + static_cast<std::size_t>(k), "   ", 12);
  return s;
}

// Finds where each summary begins. The first hit is the full sample and the following ones are the
// windows in order, so window iw is at index iw. The line must match entirely, including numsim in
// five columns, so a wrong number of simulations yields no hits.
std::vector<std::size_t> summary_starts(const std::vector<std::string>& lines, int numsim) {
  char using_line[64];
  std::snprintf(using_line, sizeof using_line, "Using %5d simulations, all generated using",
                numsim);
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == using_line) starts.push_back(i);
  }
  return starts;
}

// The fields of a window-file row after its three integers, joined from
// every line of the row.
std::vector<std::string> row_pvalues(const std::string& row_text) {
  // Every field ends in the separator, so a row continued on a second line can be joined without
  // adding anything. Text after the last separator would be dropped; the tests check the row
  // against a regular expression first, which rules that out.
  std::vector<std::string> fields;
  std::size_t pos = 0;
  for (std::size_t end; (end = row_text.find(" , ", pos)) != std::string::npos; pos = end + 3) {
    fields.push_back(row_text.substr(pos, end - pos));
  }
  return fields;
}

// The report's F10.4 p-value and the file's F20.8 one show the same number.
void expect_same_pvalue(const std::string& report_field, const std::string& file_field,
                        const std::string& what) {
  // NaN compares unequal to everything, so it is settled on the text: when one side shows it, the
  // other must too.
  if (report_field.ends_with("NaN") || file_field.ends_with("NaN")) {
    EXPECT_TRUE(report_field.ends_with("NaN") && file_field.ends_with("NaN"))
        << what << ": '" << report_field << "' vs '" << file_field << "'";
    return;
  }
  // Rounding to four decimals moves a value by at most half a unit of the fourth, 0.00005. For
  // example 0.12345678 is shown as 0.1235, which is 0.0000432 away. The small extra term leaves
  // room for floating-point error when the difference lies on that limit.
  EXPECT_NEAR(std::strtod(report_field.c_str(), nullptr), std::strtod(file_field.c_str(), nullptr),
              0.00005 + 1e-9)
      << what << ": '" << report_field << "' vs '" << file_field << "'";
}

// Follows one default run through all its outputs. The report's layout is checked first, then the
// console, and finally each row of the window file against the p-values in that window's summary,
// so the two files cannot drift apart.
TEST(Run, CompleteRunWithWindows) {
  const Outcome o = run(Params{});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");

  // A window of 30 can start at observations 1 to 40 - 30 + 1 = 11, hence 11 windows.
  EXPECT_EQ(last_lines(o.report, 8),
            (std::vector<std::string>{kNoHundredPeriods, "",
                                      "Tests were done on   11 windows of length   30.", "", "", "",
                                      kEndedLine, kDateLine}));
  const std::vector<std::string> lines = lines_of(o.report);
  const std::string echo = "parameter lengthwindow                =    30";
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != echo) ++at;
  // Fails here when the echo is not found, because the slices below would otherwise be built from
  // iterators beyond the end.
  ASSERT_LT(at + 7, lines.size());
  // Covers four lines before the echo and two after it, so the full-sample summary must lead
  // straight into the window part. In a window tau runs from 3 + 5 = 8 to 30 - 8 = 22, which is 15
  // splits.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(at) - 4,
                                     lines.begin() + static_cast<long>(at) + 3),
            (std::vector<std::string>{kNoHundredPeriods, "", "", "", echo,
                                      "   -->  tau is in interval [    8 ,    22] for each window",
                                      "   -->  number of sample splits is    15 for each window"}));

  // Each window: its heading after three empty lines, the engine's printout
  // and a summary over the window split points.
  const std::vector<std::size_t> summaries = summary_starts(lines, 50);
  // One full-sample summary and 11 windows. The indexing by window number further down relies on
  // this count.
  ASSERT_EQ(summaries.size(), 12u);
  // The search starts just after the lines compared above and only moves forward, so the headings
  // must appear in window order.
  std::size_t heading = at + 3;
  for (int iw = 1; iw <= 11; ++iw) {
    char expected[80];
    std::snprintf(expected, sizeof expected,
                  "Using data for window number %5d observations  (%5d,%5d):", iw, iw, iw + 29);
    // Skips the printout between two headings, whose length is not tested here.
    while (heading < lines.size() && !lines[heading].starts_with("Using data for window")) {
      ++heading;
    }
    ASSERT_LT(heading, lines.size()) << "window " << iw;
    EXPECT_EQ(lines[heading], expected);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(heading) - 3,
                                       lines.begin() + static_cast<long>(heading)),
              std::vector<std::string>(3, ""));
    // The heading must come before the summary of its own window; index 0 is the full sample, so
    // iw needs no shift.
    EXPECT_LT(heading, summaries[static_cast<std::size_t>(iw)]);
    // Steps past the heading just found, or the next search would stop at it again.
    ++heading;
  }
  for (std::size_t k = 0; k < summaries.size(); ++k) {
    const int taumin = 8;
    // Block 0 is the full sample with tau up to 40 - 8 = 32; the others are windows of 30 and end
    // at 22.
    const int taumax = k == 0 ? 32 : 22;
    for (int tau = taumin; tau <= taumax; ++tau) {
      char start[16];
      std::snprintf(start, sizeof start, "   %5d    ", tau);
      const std::size_t line = summaries[k] + 4 + static_cast<std::size_t>(tau - taumin);
      EXPECT_TRUE(lines[line].starts_with(start))
          << "summary " << k << ", tau " << tau;
    }
    // The empty line after the last expected tau proves that no further split point is listed.
    EXPECT_EQ(lines[summaries[k] + 4 + static_cast<std::size_t>(taumax - taumin + 1)], "");
  }

  // Console lines end in a plain LF, unlike the report and the window file, so the text is
  // compared as a whole and not through lines_of.
  std::string console;
  for (int iw = 1; iw <= 11; ++iw) {
    char line[64];
    std::snprintf(line, sizeof line, " Finished working on window  #%5d\n", iw);
    console += line;
  }
  EXPECT_EQ(o.out, console);

  const std::vector<std::string> rows = lines_of(o.window);
  // A header and one line for each of the 11 windows. With 44 p-values a row still fits on a
  // single line.
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0], window_header(8, 22));
  std::string fields;
  // 29 fixed columns and 15 split points, put into one pattern that must match the entire rest of
  // the row.
  for (int k = 0; k < 29 + 15; ++k) fields += kPvalueField;
  const std::regex pvalues(fields);
  for (int iw = 1; iw <= 11; ++iw) {
    SCOPED_TRACE("window " + std::to_string(iw));
    const std::string& row = rows[static_cast<std::size_t>(iw)];
    const std::string start = row_start(iw, iw, iw + 29);
    ASSERT_EQ(row.substr(0, start.size()), start);
    EXPECT_TRUE(std::regex_match(row.substr(start.size()), pvalues)) << row;
    const SummaryColumns report =
        summary_columns(lines, summaries[static_cast<std::size_t>(iw)], 15);
    const std::vector<std::string> file = row_pvalues(row.substr(start.size()));
    // The sizes must agree before the loop, which indexes both vectors by the same j.
    ASSERT_EQ(file.size(), report.pvalues.size());
    for (std::size_t j = 0; j < file.size(); ++j) {
      // The reported column number counts from 1 and includes the three integers, so j = 0 is
      // column 4.
      expect_same_pvalue(report.pvalues[j], file[j], "column " + std::to_string(j + 4));
    }
  }
}

// Runs twice with the wild bootstrap and bootstrapped lags (iwild 1, ilagdep 0), options the
// default run does not use. Everything except the clock lines must be identical, including the
// order of the console lines.
TEST(Run, SameInputsGiveTheSameRun) {
  const Params p{.numsim = 30, .iwild = 1, .ilagdep = 0, .lengthwindow = 35};
  const Outcome first = run(p);
  const Outcome second = run(p);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(mask_clock(first.report), mask_clock(second.report));
  EXPECT_EQ(first.window, second.window);
  EXPECT_EQ(first.out, second.out);
  // Two missing window files would also compare equal above, so this makes sure that there was
  // something to compare.
  EXPECT_NE(first.window, kMissing);
}

// With a single split point the run still succeeds, but the window file ends after its header and
// nothing about lengthwindow is reported.
TEST(Run, OneSplitPointSkipsTheWindowsButWritesTheHeader) {
  // n = 2 (numreg + mindf): the interval [20, 20]. No record 12 in the file,
  // as it is never read.
  const Params p{.n = 40, .mindf = 17};
  // Leaving record 12 out is itself part of the check: a run that tried to read it would fail with
  // an input error.
  const Outcome o = run(records(p, 11), default_data());
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, "");
  // The comparison covers the whole file, so a row after the header would fail it.
  EXPECT_EQ(o.window, window_header(20, 20) + "\r\n");
  EXPECT_EQ(last_lines(o.report, 6),
            (std::vector<std::string>{kNoHundredPeriods, "", "", "", kEndedLine, kDateLine}));
  EXPECT_FALSE(has_line_starting(o.report, "parameter lengthwindow"));
  const std::vector<std::string> lines = lines_of(o.report);
  const std::vector<std::size_t> summaries = summary_starts(lines, 50);
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_TRUE(lines[summaries[0] + 4].starts_with("      20    "));
  // The empty line right below tau 20 confirms that it is the only split point listed.
  EXPECT_EQ(lines[summaries[0] + 5], "");
}

// Shows how a row breaks when it is too long: 129 p-values stay on the first line behind the three
// integers and the 130th goes on a line of its own. The header, although longer, remains on one
// line.
TEST(Run, WindowRowOf101SplitPointsRunsOntoASecondLine) {
  // lengthwindow = n = 106 with numreg 3 and mindf 0: one window, split
  // points [3, 103], 29 + 101 p-values a row.
  const Outcome o = run(Params{.n = 106, .numsim = 20, .mindf = 0, .lengthwindow = 106});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, " Finished working on window  #    1\n");
  const std::vector<std::string> rows = lines_of(o.window);
  // The header and the two lines of the only row.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], window_header(3, 103));
  const std::string start = row_start(1, 1, 106);
  ASSERT_EQ(rows[1].substr(0, start.size()), start);
  std::string fields;
  for (int k = 0; k < 129; ++k) fields += kPvalueField;
  EXPECT_TRUE(std::regex_match(rows[1].substr(start.size()), std::regex(fields))) << rows[1];
  EXPECT_TRUE(std::regex_match(rows[2], std::regex(kPvalueField))) << rows[2];

  const std::vector<std::string> lines = lines_of(o.report);
  const std::vector<std::size_t> summaries = summary_starts(lines, 20);
  ASSERT_EQ(summaries.size(), 2u);
  const SummaryColumns full = summary_columns(lines, summaries[0], 101);
  const SummaryColumns window = summary_columns(lines, summaries[1], 101);
  // The integers are cut from the first line and the second is appended directly, as it starts
  // with a full-width field and has no integers of its own.
  const std::vector<std::string> file = row_pvalues(rows[1].substr(start.size()) + rows[2]);
  ASSERT_EQ(file.size(), window.pvalues.size());
  for (std::size_t j = 0; j < file.size(); ++j) {
    expect_same_pvalue(window.pvalues[j], file[j], "column " + std::to_string(j + 4));
  }
  // The one window is the whole sample: the same statistics, but p-values
  // from bootstrap draws that continue the full sample's random stream.
  EXPECT_EQ(window.stats, full.stats);
  EXPECT_NE(window.pvalues, full.pvalues);
}

// Bad arguments must be refused before anything is opened for writing. The input files are present
// and valid, so only the arguments can cause the failure.
TEST(Run, RefusedArgumentsEndWithOneLineOnStandardErrorBeforeAnyFile) {
  for (const char* arguments : {"--threads 0", "--threads -1", "--threads x", "--threads",
                                "--kernels fast", "--precision quad", "--precision", "--bogus",
                                "-h"}) {
    SCOPED_TRACE(arguments);
    const Outcome o = run(records(Params{}), default_data(), arguments);
    EXPECT_EQ(o.status, 2);
    EXPECT_TRUE(o.err.starts_with("quorvantelis: ")) << o.err;
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    EXPECT_EQ(o.out, "");
    // A missing report shows that the refusal came before the header was written.
    EXPECT_EQ(o.report, kMissing);
    EXPECT_EQ(o.window, kMissing);
  }
}

// --help and --version answer on stdout and touch no file: not even a
// missing input file appears.
TEST(Run, HelpAndVersionTouchNoFile) {
  struct Case {
    const char* arguments;
    std::string starts;
  };
  const Case cases[] = {{"--help", "usage: quorvantelis [-C DIR] [--threads N] [--kernels B] [--precision P] [--resume]\n"},
                        {"--version", "quorvantelis " QUORVANTELIS_VERSION "\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // The folder starts empty, so whatever is in it afterwards was made by the run or by the
    // shell's redirections.
    RunFolder folder;
    const Outcome o = folder.run(c.arguments);
    EXPECT_EQ(o.status, 0);
    EXPECT_TRUE(o.out.starts_with(c.starts)) << o.out;
    EXPECT_EQ(o.err, "");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      left.push_back(entry.path().filename().string());
    }
    // The directory iterator returns entries in no specified order, so the names are sorted before
    // the comparison. The two that may remain are made by the shell, not the program.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"stderr", "stdout"}));
  }
}

// A data file written with a row-number column in front (as R's write.csv
// does) is read as it always was, shifted, and says so on standard error
// once the files are read; a blank parameter line that shifts the records
// is told before the check it then trips.
TEST(Run, SuspiciousInputIsToldOnStandardError) {
  // Rebuilds the data with one more field in front: an empty quoted name on the header and the row
  // number on each data line. This moves every real value one field to the right.
  std::string numbered;
  std::istringstream rows(default_data());
  int row = 0;
  for (std::string line; std::getline(rows, line); ++row) {
    numbered += (row == 0 ? std::string("\"\"") : std::to_string(row)) + "," + line + "\n";
  }
  const Outcome shifted = run(records(Params{.lengthwindow = 999}), numbered);
  EXPECT_EQ(shifted.status, 0);
  // The model uses four values a line (y, one lag, the constant and one lag of the causing
  // variable), so field 5 is the first surplus one. The count of 41 is the header and the n = 40
  // rows used, although the file has 120 rows.
  EXPECT_TRUE(shifted.err.starts_with(
      "quorvantelis: warning: quorvantelis_data.csv: line 1, field 5: 41 lines hold more values "
      "than the model uses"))
      << shifted.err;
  EXPECT_NE(shifted.err.find("quorvantelis: warning: quorvantelis_data.csv: line 3, field 2: "),
            std::string::npos)
      << shifted.err;
  // Both warnings and nothing else: a problem repeated over many lines is told once, not once for
  // each line.
  EXPECT_EQ(std::count(shifted.err.begin(), shifted.err.end(), '\n'), 2) << shifted.err;

  std::string blank_line = records(Params{});
  blank_line.insert(blank_line.find('\n', 20) + 1, "\n");
  const Outcome stopped = run(blank_line, default_data());
  EXPECT_EQ(stopped.status, 1);
  // The order matters to the user: the warning gives the cause, and the refusal of numsim after it
  // is only the consequence.
  EXPECT_EQ(stopped.err,
            "quorvantelis: warning: quorvantelis.inp: line 5: 1 parameter record is blank in "
            "columns 1 to 5 and read as 0 (a blank line shifts every record after it)\n"
            "quorvantelis: quorvantelis.inp: line 5: numsim must be at least 1, not 0\n");
}

// Double precision says so in a line of its own after the version line,
// asked for on the command line or by the folder's options file; single
// precision, the default, adds no line and leaves the report as it was.
TEST(Run, HeaderTellsADoublePrecisionRun) {
  struct Case {
    const char* arguments;
    const char* options_file;  // nullptr: none
    bool double_precision;
  };
  // Both spellings of the option are covered, with a space and with an equals sign, and an options
  // file with a comment line. The last case sets the two sources against each other: the command
  // line wins over the file.
  const Case cases[] = {
      {"", nullptr, false},
      {"--precision single", nullptr, false},
      {"--precision double", nullptr, true},
      {"--precision=double --threads 2", nullptr, true},
      {"", "--precision double\n", true},
      {"", "# single, as always\n--precision single\n", false},
      {"--precision single", "--precision double\n", false},
  };
  const Params p{.n = 40, .numsim = 20, .lengthwindow = 999};
  // The reference run has no arguments and no options file; the single-precision cases are
  // compared with it.
  const Outcome plain = run(p);
  ASSERT_EQ(plain.status, 0) << plain.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arguments) + " " + (c.options_file ? c.options_file : ""));
    RunFolder folder(p);
    // The options file is written only when the case has one, because an empty file would be a
    // different situation from none.
    if (c.options_file != nullptr) folder.write("quorvantelis.options", c.options_file);
    const Outcome o = folder.run(c.arguments);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::vector<std::string> lines = lines_of(mask_clock(o.report));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Version  5- 4-2016");
    if (c.double_precision) {
      EXPECT_EQ(lines[1], "Arithmetic: double precision");
      // The extra line pushes the start time from the second line to the third.
      EXPECT_EQ(lines[2], kStartedLine);
    } else {
      EXPECT_EQ(lines[1], kStartedLine);
      EXPECT_EQ(mask_clock(o.report), mask_clock(plain.report));
      // The results file is compared without masking, so in single precision it must be the same
      // byte for byte.
      EXPECT_EQ(o.results, plain.results);
    }
    // Searches the whole report, which also rules out the precision line at some other place in a
    // single-precision run.
    EXPECT_EQ(o.report.find("Arithmetic") != std::string::npos, c.double_precision);
  }
}

// An options file the run cannot take is refused as a wrong argument is:
// one line naming its line, status 2, and the folder as it was.
TEST(Run, OptionsFileItCannotTakeEndsWithOneLineBeforeAnyFile) {
  const std::string cases[][2] = {
      {"--precision quad\n",
       "quorvantelis: quorvantelis.options: line 1: --precision takes single or double, not "
       "'quad'\n"},
      {"\n--threads 4\n",
       "quorvantelis: quorvantelis.options: line 2: only --precision is taken here, not "
       "'--threads 4'\n"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    RunFolder folder(Params{});
    folder.write("quorvantelis.options", text);
    // Earlier outputs are put in place first, so that a run which emptied or replaced them before
    // refusing would be noticed.
    folder.write("quorvantelis.out", "an earlier report\n");
    folder.write("quorvantelis_results.csv", "an earlier table\n");
    const Outcome o = folder.run();
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, message);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.report, "an earlier report\n");
    EXPECT_EQ(o.results, "an earlier table\n");
    EXPECT_EQ(o.window, kMissing);
    // The command line's precision is taken without the file.
    const Outcome given = folder.run("--precision single");
    // The same folder still holds the bad options file, and the run now succeeds, even with the
    // text that is refused for naming --threads.
    EXPECT_EQ(given.status, 0) << given.err;
  }
}

}  // namespace
