// The series as a preparation reads them: labels of dates in their normal
// form and --from/--to in any of their forms, series transformed before
// their lags, and periods with missing values left out with --missing omit.
#include "prepare/prepared_series.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/periods_file.h"
#include "prepare/prepare.h"

namespace prepare {
namespace {

namespace fs = std::filesystem;

// The two streams are kept apart because the tests check them separately: a refused run must leave
// out empty, and a run without a warning must leave err empty.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Gives each test its own folder, named after the test and the process, so that tests run at the
// same time in separate processes do not overwrite each other's series.csv and out.
class PreparedSeries : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quorvantelis-prepared-series-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(getpid()));
    // A process that ended before TearDown may have left a folder of the same name, since process
    // ids are reused. Its files must not reach this test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Prepares `series` with `args` into a fresh folder.
  Outcome prepare(const std::string& series, std::vector<std::string> args) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // run_command opens the same path.
    std::ofstream(series_path()) << series;
    // Tests call prepare once per case. Without this, labels() and data_rows() could read the
    // files of an earlier case after a run that wrote none.
    fs::remove_all(out());
    args.insert(args.begin(), {"quorvantelis-prepare", series_path(), "--out", out()});
    std::vector<const char*> argv;
    // argv points into the strings of args, so args must not change from here until run_command
    // returns.
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    char* out_text = nullptr;
    char* err_text = nullptr;
    std::size_t out_size = 0;
    std::size_t err_size = 0;
    // open_memstream sets the pointer and the size for good only on a flush or close, so both
    // streams are closed before the Outcome is built. The buffers come from malloc and belong to
    // the caller, who copies them into strings and then frees them.
    std::FILE* out_stream = open_memstream(&out_text, &out_size);
    std::FILE* err_stream = open_memstream(&err_text, &err_size);
    const int status =
        run_command(static_cast<int>(argv.size()), argv.data(), out_stream, err_stream);
    std::fclose(out_stream);
    std::fclose(err_stream);
    Outcome outcome{status, std::string(out_text, out_size), std::string(err_text, err_size)};
    std::free(out_text);
    std::free(err_text);
    return outcome;
  }

  std::string series_path() const { return (dir_ / "series.csv").string(); }
  std::string out() const { return (dir_ / "out").string(); }

  // Reads the periods file of the latest prepare() call, one label for each row of data_rows().
  std::vector<std::string> labels() const {
    return files::read_periods((fs::path(out()) / files::kPeriodsFileName).string());
  }

  // The data file's rows after its names, each split at its commas.
  std::vector<std::vector<std::string>> data_rows() const {
    std::ifstream in(fs::path(out()) / "quorvantelis_data.csv");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    // Drops the row of names, so that rows[0] is the first period.
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::vector<std::string>& row = rows.emplace_back();
      std::istringstream fields(line);
      // A row that ends in a comma would give one field fewer here, because getline finds nothing
      // after the last comma.
      for (std::string field; std::getline(fields, field, ',');) row.push_back(field);
    }
    return rows;
  }

  fs::path dir_;
};

// `rows` periods labelled by `label(i)`, with y and x of no special value.
std::string dated_series(int rows, std::string (*label)(int)) {
  // y runs through 1, 3, 5, 2, 4 and x through 2, 5, 8, 4, 7, 3, 6. The values are positive and
  // none is missing, so the outcome of a case depends on its labels and options alone.
  std::string series = "d,y,x\n";
  for (int i = 0; i < rows; ++i) {
    series += label(i) + "," + std::to_string(1 + (i * 7) % 5) + "," +
              std::to_string(2 + (i * 3) % 7) + "\n";
  }
  return series;
}

// Pads to two places, so 3 gives "03". It holds for 0 to 99, which covers the months and days used
// here.
std::string two_digits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// With one lag the regressors are y_1, const and x_1. At mindf 0 a split point then needs 2 (3 +
// 0) = 6 periods, which is just what the shortest accepted samples below have. One more regressor
// or a higher mindf would have those cases refused.
const std::vector<std::string> kYOnX = {"--dependent", "y", "--cause", "x", "--lags", "1",
                                        "--mindf",     "0", "--date",  "d"};

// Puts the common arguments before those of the case. Since more is taken by value, the caller's
// list stays as it was.
std::vector<std::string> y_on_x(std::vector<std::string> more) {
  more.insert(more.begin(), kYOnX.begin(), kYOnX.end());
  return more;
}

// The first record serves only as a lag, so without --from a sample starts at the second label: 14
// months from 1983-02 give 13 periods from 1983-03. With --from 1983-05 the first period is May
// itself, as its lag is read from April, before the bound. May 1983 to January 1984 makes 9.
TEST_F(PreparedSeries, DatesTakeTheirNormalFormAndBoundsAnyForm) {
  struct Case {
    const char* what;
    std::string series;
    std::vector<std::string> args;
    const char* first;
    const char* last;
    std::size_t n;
  };
  // The count starts one month in: i = 0 gives 1983-02-01, and i = 11 gives 12 / 12 = 1 year more
  // and month 12 % 12 + 1 = 1, so 1984-01-01.
  auto iso_months = [](int i) {
    return std::to_string(1983 + (i + 1) / 12) + "-" + two_digits((i + 1) % 12 + 1) + "-01";
  };
  auto r_months = [](int i) {
    // R's time() of a monthly series from February 1983, to 15 digits.
    char text[32];
    // February is 1983.08333333333, which is not exactly a twelfth, so such a label can only be
    // matched to its month by rounding. April is 1983.25 exactly, the text the --from case gives.
    std::snprintf(text, sizeof text, "%.15g", 1983 + (i + 1) / 12.0);
    return std::string(text);
  };
  // Starts at "1990 Q3" and ends, for i = 8, at "1992 Q3". The space is there to be lost: the
  // normal form expected below is 1992Q3.
  auto quarters = [](int i) {
    return std::to_string(1990 + (i + 2) / 4) + " Q" + std::to_string((i + 2) % 4 + 1);
  };
  auto days = [](int i) { return "2020-03-" + two_digits(i + 1); };
  auto text = [](int i) { return "week " + std::to_string(i + 1); };
  const Case cases[] = {
      {"monthly dates on the first", dated_series(14, iso_months), y_on_x({}), "1983-03",
       "1984-03", 13},
      {"--from and --to as dates", dated_series(14, iso_months),
       y_on_x({"--from", "1983-05-01", "--to", "1984-01-01"}), "1983-05", "1984-01", 9},
      {"--from and --to normal", dated_series(14, iso_months),
       y_on_x({"--from", "1983-05", "--to", "1984-01"}), "1983-05", "1984-01", 9},
      {"decimal years", dated_series(14, r_months), y_on_x({"--from", "1983.25"}), "1983-04",
       "1984-03", 12},
      {"decimal years at --frequency", dated_series(14, r_months),
       y_on_x({"--frequency", "12", "--to", "1983-12"}), "1983-03", "1983-12", 10},
      {"quarters", dated_series(9, quarters), y_on_x({"--from", "1991Q1"}), "1991Q1", "1992Q3",
       7},
      {"days stay as they are", dated_series(9, days), y_on_x({"--from", "2020-03-04"}),
       "2020-03-04", "2020-03-09", 6},
      {"text stays as it is", dated_series(9, text), y_on_x({"--from", "week 3"}), "week 3",
       "week 9", 7},
  };
  for (const Case& c : cases) {
    const Outcome outcome = prepare(c.series, c.args);
    ASSERT_EQ(outcome.status, 0) << c.what << ": " << outcome.err;
    // A change of form is no reason for a warning, so a successful run must leave the error stream
    // empty.
    EXPECT_EQ(outcome.err, "") << c.what;
    const std::vector<std::string> got = labels();
    ASSERT_EQ(got.size(), c.n) << c.what;
    EXPECT_EQ(got.front(), c.first) << c.what;
    EXPECT_EQ(got.back(), c.last) << c.what;
    EXPECT_NE(outcome.out.find("periods " + std::string(c.first) + " to " + c.last), std::string::npos)
        << c.what << ": " << outcome.out;
  }
}

// Levels a bit off the powers of two, so that logs and differences are not exact.
const std::string kLevels =
    "d,y,x,w\n2001,1.5,10,3\n2002,2.25,11,4\n2003,3.5,13,8\n2004,5.75,14,9\n2005,8,17,11\n"
    "2006,13.25,18,15\n2007,21,22,16\n2008,34.5,23,20\n";

// The numbers of kLevels again, with column 0 for y, 1 for x and 2 for w, and record 0 for 2001.
// The two must be changed together, or the expected transforms no longer belong to the series
// prepared.
double level(int column, int record) {
  static const double kValues[3][8] = {{1.5, 2.25, 3.5, 5.75, 8, 13.25, 21, 34.5},
                                       {10, 11, 13, 14, 17, 18, 22, 23},
                                       {3, 4, 8, 9, 11, 15, 16, 20}};
  return kValues[column][record];
}

// Computes each transform from the levels and compares it with the data file. Lags must be taken
// of the transformed series: y_1 under --log-diff is the log difference one record earlier, not
// the log difference of some lagged level.
TEST_F(PreparedSeries, TransformsEachSeriesBeforeItsLags) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    double (*y)(int);  // the transformed y of record r
    double (*x)(int);
    // A difference first exists at record 1 and its lag at record 2, so these samples start in
    // 2003. A log alone loses no record, and only the lag moves the start, to record 1.
    int first_record;  // of the first period
  };
  const Case cases[] = {
      {"--log-diff", {"--log-diff", "y,x"}, [](int r) { return std::log(level(0, r)) - std::log(level(0, r - 1)); },
       [](int r) { return std::log(level(1, r)) - std::log(level(1, r - 1)); }, 2},
      {"--log and --diff", {"--log", "y", "--diff", "x"}, [](int r) { return std::log(level(0, r)); },
       [](int r) { return level(1, r) - level(1, r - 1); }, 2},
      {"--pct", {"--pct", "x"}, [](int r) { return level(0, r); },
       [](int r) { return 100.0 * (std::log(level(1, r)) - std::log(level(1, r - 1))); }, 2},
      {"--transform all=log", {"--transform", "all=log"}, [](int r) { return std::log(level(0, r)); },
       [](int r) { return std::log(level(1, r)); }, 1},
      {"a series' own transform before all=", {"--transform", "all=diff", "--log", "y"},
       [](int r) { return std::log(level(0, r)); }, [](int r) { return level(1, r) - level(1, r - 1); },
       2},
  };
  for (const Case& c : cases) {
    const Outcome outcome = prepare(kLevels, y_on_x(c.args));
    ASSERT_EQ(outcome.status, 0) << c.what << ": " << outcome.err;
    const auto rows = data_rows();
    // The eight records less those before the first period: 6 rows after a difference, 7 after a
    // log alone.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(8 - c.first_record)) << c.what;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int r = c.first_record + static_cast<int>(i);
      // y, y_1, const, x_1, each read back exactly as the transform gave it.
      EXPECT_EQ(std::stod(rows[i][0]), c.y(r)) << c.what << " row " << i;
      // For --log-diff, row 0 is record 2, so y_1 is log(2.25) - log(1.5), the value of record 1.
      EXPECT_EQ(std::stod(rows[i][1]), c.y(r - 1)) << c.what << " row " << i;
      EXPECT_EQ(std::stod(rows[i][3]), c.x(r - 1)) << c.what << " row " << i;
    }
    EXPECT_EQ(labels().front(), std::to_string(2001 + c.first_record)) << c.what;
  }
}

// x has no transform here and is listed by its quoted name alone. There is no line for a constant
// because of --no-constant.
TEST_F(PreparedSeries, ListsTheTransformOfEachColumn) {
  const Outcome outcome =
      prepare(kLevels, y_on_x({"--log-diff", "y", "--pct", "w", "--exog", "w", "--no-constant"}));
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  // Skips the first line of the output, so that only the listing is compared. Were there no line
  // break, npos + 1 would wrap to 0 and the whole text would be compared.
  const std::string listing = outcome.out.substr(outcome.out.find('\n') + 1);
  EXPECT_EQ(listing, "names in the data file (also in " + out() +
                         "/quorvantelis_names.csv):\n"
                         "  y         column log-diff('y')\n"
                         "  y_1       lag 1 of log-diff('y')\n"
                         "  w         column pct('w')\n"
                         "  x_1       lag 1 of 'x'\n");
}

TEST_F(PreparedSeries, EachMistakeIsOneLine) {
  struct Case {
    std::string series;
    std::vector<std::string> args;
    std::string message;
  };
  // {series} stands for the path of the series file, which is known only once the fixture has made
  // its folder. In the --frequency 4 case 1983.25 is a quarter, while 1983.6 is 2.4 quarters into
  // its year and so none.
  const Case cases[] = {
      {"d,y,x\n2001,1,2\n2002,0,3\n2003,2,4\n", y_on_x({"--log-diff", "y"}),
       "{series}: line 3: column 'y': '0' has no log (log-diff takes positive values only)"},
      {"d,y,x\n2001,1,2\n2002,2,3\n2003,2,-4\n", y_on_x({"--transform", "all=pct"}),
       "{series}: line 4: column 'x': '-4' has no log (pct takes positive values only)"},
      {"d,y,x\n2001,1,2\n2002,2,3\n2003,2,z\n", y_on_x({"--diff", "x"}),
       "{series}: line 4: column 'x': 'z' is not a number"},
      {kLevels, y_on_x({"--log", "y", "--diff", "y"}),
       "column 'y' is given to both --log and --diff"},
      {kLevels, y_on_x({"--log", "v"}), "--log: no column 'v' in {series}, which has d, y, x, w"},
      {kLevels, y_on_x({"--transform", "log"}),
       "--transform takes all=log, all=diff, all=log-diff or all=pct, not 'log' (see "
       "quorvantelis-prepare --help)"},
      {kLevels, y_on_x({"--frequency", "6"}),
       "--frequency takes 12, 4 or 1, not 6 (see quorvantelis-prepare --help)"},
      {kLevels, {"--dependent", "y", "--cause", "x", "--lags", "1", "--frequency", "1"},
       "--frequency needs --date, the labels it reads"},
      {"d,y,x\n1983,1,2\n1983.25,2,3\n1983.6,2,4\n", y_on_x({"--frequency", "4"}),
       "{series}: line 4: column 'd': '1983.6' is no period of --frequency 4"},
      {kLevels, y_on_x({"--missing", "drop"}),
       "--missing takes omit or stop, not 'drop' (see quorvantelis-prepare --help)"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = prepare(c.series, c.args);
    std::string message = c.message;
    // Only the first {series} is replaced, so a message may name the file once. Messages about
    // options alone have none and stay as they are.
    if (const std::size_t at = message.find("{series}"); at != std::string::npos) {
      message.replace(at, std::string("{series}").size(), series_path());
    }
    EXPECT_EQ(outcome.status, 2) << c.message;
    EXPECT_EQ(outcome.err, "quorvantelis-prepare: " + message + "\n");
    EXPECT_EQ(outcome.out, "");
  }
}

// Of the eleven periods 2002 to 2012, the three left out are 2004, 2005 and 2009, which leaves 8.
// The year 2001 is not counted in the warning, since it could never be a period at one lag.
TEST_F(PreparedSeries, MissingOmitLeavesOutEachIncompletePeriodAndWarnsOnce) {
  // y is missing in 2004 (the periods 2004 and 2005 need it), x in 2008
  // (2009 needs its lag); 2001 has no lag and 2012 no x.
  const std::string series =
      "d,y,x\n2001,1,2\n2002,2,3\n2003,4,1\n2004,NA,5\n2005,3,2\n2006,5,4\n2007,2,6\n"
      "2008,6,\n2009,7,3\n2010,4,8\n2011,8,5\n2012,9,\n";
  const Outcome outcome = prepare(series, y_on_x({"--missing", "omit"}));
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err,
            "quorvantelis-prepare: warning: --missing omit left out 3 periods with a missing value "
            "in the regression; the data file holds the others one after the other, so the lags "
            "the bootstrap regenerates run across the gaps\n");
  const std::vector<std::string> expected = {"2002", "2003", "2006", "2007", "2008",
                                             "2010", "2011", "2012"};
  // 2012 has y and y's lag and x's lag (2011): kept; 2008's x is missing but
  // the design reads x only lagged.
  EXPECT_EQ(labels(), expected);
  const auto rows = data_rows();
  ASSERT_EQ(rows.size(), expected.size());
  // Lags come from the records of the series and not from the row before. 2006 takes y 3 and x 2
  // from 2005, which is itself left out, and 2010 takes 7 and 3 from 2009 although the row above
  // it is 2008.
  EXPECT_EQ(rows[2], (std::vector<std::string>{"5", "3", "1", "2"}));  // 2006: y, y_1, const, x_1
  EXPECT_EQ(rows[5], (std::vector<std::string>{"4", "7", "1", "3"}));  // 2010
  EXPECT_NE(outcome.out.find("n 8,"), std::string::npos) << outcome.out;

  // The same series without the option is refused, and the message must name the option that would
  // let it through.
  const Outcome refused = prepare(series, y_on_x({}));
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--missing omit leaves such periods out"), std::string::npos)
      << refused.err;
  const Outcome complete = prepare(kLevels, y_on_x({"--missing", "omit"}));
  EXPECT_EQ(complete.err, "") << "no period left out, no warning";
}

}  // namespace
}  // namespace prepare
